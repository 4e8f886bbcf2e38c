/*
 * Mirrors progress on the window's bar before passing it on, and answers the window's stop flag
 * after pending events run.
 */
#include "gui/paint/dialog_interaction.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>

namespace vellumark::gui {

void DialogInteraction::progress(long long current, long long maximum) {
    // Both values are capped at INT32_MAX because the bar takes int.
    bar_.setRange(0, static_cast<int>(std::min<long long>(maximum, INT32_MAX)));
    bar_.setValue(static_cast<int>(std::min<long long>(current, INT32_MAX)));
    inner().progress(current, maximum);
}

bool DialogInteraction::keepResponsiveAndCheckCancel() {
    QCoreApplication::processEvents();
    return cancel_;
}

}  // namespace vellumark::gui
