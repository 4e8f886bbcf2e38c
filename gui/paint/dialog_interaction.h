#pragma once
// A window's own progress bar and stop request in front of the front end's interaction: long
// runs started from a window show their progress there and stop when the window asks.
#include <QProgressBar>

#include "core/common/interaction.h"

namespace vellumark::gui {

class DialogInteraction : public common::ForwardingInteraction {
  public:
    // `cancel` is read after the pending events ran, so a button pressed meanwhile counts.
    DialogInteraction(common::Interaction& inner, QProgressBar& bar, const bool& cancel)
        : ForwardingInteraction(inner), bar_(bar), cancel_(cancel) {}

    void progress(long long current, long long maximum) override;
    bool keepResponsiveAndCheckCancel() override;

  private:
    QProgressBar& bar_;
    const bool& cancel_;
};

}  // namespace vellumark::gui
