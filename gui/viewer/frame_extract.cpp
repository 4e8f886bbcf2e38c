#include "gui/viewer/frame_extract.h"

#include <QAction>

#include "gui/catalog/assis_abre_form.h"
#include "gui/export/t_frm_extract.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_remote.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameExtract::FrameExtract(TFrameForm& frame) : QObject(&frame), frame_(frame) {
    auto source = [this]() -> std::optional<ExtractSource> {
        TEditForm* report = frame_.activeReport();
        if (report == nullptr) return std::nullopt;
        return ExtractSource{&report->document(), report->blocker()};
    };
    extract_ = new TFrmExtract(frame.interaction(), source, &frame);
    extract_->setWindowFlag(Qt::Window);
    extract_->setModalRunner([this](QDialog& dialog) { frame_.interaction().runModal(dialog); });
    connect(frame.actions().toolScript, &QAction::triggered, this,
            &FrameExtract::ExtrairSpeedButtonClick);
}

void FrameExtract::ExtrairSpeedButtonClick() {
    if (frame_.activeReport() == nullptr) return;
    if (TAssisAbreForm* assistant = frame_.assisAbre()) assistant->close();
    frame_.remote().assistant().close();
    // The special search, once built, is closed here too: its run must not go on beside an
    // extraction.
    extract_->show();
    extract_->raise();
    extract_->activateWindow();
}

}  // namespace vellumark::gui
