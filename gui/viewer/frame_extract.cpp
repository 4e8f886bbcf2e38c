/*
 * Builds the data extractor once, as a window of its own owned by the frame, and shows it from the
 * toolbar's script command. Its source callback reads the active report's document and blocker
 * only when the extractor asks, and gives nothing when there is no report window.
 */
#include "gui/viewer/frame_extract.h"

#include <QAction>

#include "gui/export/t_frm_extract.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameExtract::FrameExtract(FrameExtractContext context)
    : QObject(&context.window), context_(std::move(context)) {
    auto source = [this]() -> std::optional<ExtractSource> {
        TEditForm* report = context_.activeReport();
        if (report == nullptr) return std::nullopt;
        return ExtractSource{&report->document(), report->blocker()};
    };
    extract_ = new TFrmExtract(
        {.interaction = context_.interaction,
         .source = source,
         .runModal = [this](QDialog& dialog) { context_.interaction.runModal(dialog); }},
        &context_.window);
    extract_->setWindowFlag(Qt::Window);
    connect(context_.actions.toolScript, &QAction::triggered, this,
            &FrameExtract::ExtrairSpeedButtonClick);
}

void FrameExtract::ExtrairSpeedButtonClick() {
    if (context_.activeReport() == nullptr) return;
    // Runs on every click, before the extractor appears, but only when a report window exists.
    context_.closeAssistants();
    // The special search, once built, is closed here too: its run must not go on beside an
    // extraction.
    extract_->show();
    extract_->raise();
    extract_->activateWindow();
}

}  // namespace vellumark::gui
