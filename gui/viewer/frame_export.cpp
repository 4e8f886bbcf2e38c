#include "gui/viewer/frame_export.h"

#include <QAction>

#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_template.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameExport::FrameExport(TFrameForm& frame) : QObject(&frame), frame_(frame) {
    auto source = [this]() -> std::optional<ExportSource> {
        TEditForm* report = frame_.activeReport();
        store::StoreSession* session = frame_.storeSession();
        if (report == nullptr || session == nullptr) return std::nullopt;
        ExportSource source;
        source.document = &report->document();
        source.currentPage = report->currentPage();
        const ReportHits& found = report->searchHits();
        hits_.reset();
        if (found.temPesquisa && found.Ocorre > 0) {
            hits_.emplace(found.gridQueryFacil, report->document().workFiles().searchResultFile(),
                          found.Ocorre);
            source.hits = &*hits_;
        }
        source.blocker = report->blocker();
        source.hasBlockingRules = static_cast<bool>(source.blocker);
        const render::FontSetting& font = report->screenFont();
        source.screenFont = render::makeFont(font.name, font.pointSize, font.style);
        source.workDirectory = session->workDirectory();
        return source;
    };
    auto opener = [this](const std::filesystem::path& file) {
        return frame_.interaction().openWithDesktop(QString::fromStdString(file.string()));
    };
    descom_ = new TFrmDescom({frame.interaction(), source, opener}, &frame);
    descom_->setWindowFlag(Qt::Window);
    template_ = new TFrmTemplate(
        {.interaction = frame.interaction(),
         .indexFields = [this]() -> const store::DefChave* {
             TEditForm* report = frame_.activeReport();
             return report ? &report->document().defChave() : nullptr;
         },
         .runModal = [this](QDialog& dialog) { frame_.interaction().runModal(dialog); }},
        &frame);
    template_->setWindowFlag(Qt::Window);

    const FrameActions& a = frame.actions();
    for (QAction* command : {a.descompactar, a.toolDescompactar}) {
        connect(command, &QAction::triggered, this, &FrameExport::DescompactarClick);
    }
    for (QAction* command : {a.montarTemplate, a.toolTemplate}) {
        connect(command, &QAction::triggered, this, &FrameExport::ExportarSpeedButtonClick);
    }
}

void FrameExport::DescompactarClick() {
    if (frame_.activeReport() == nullptr) return;
    descom_->resetScope();
    descom_->show();
    descom_->raise();
    descom_->activateWindow();
}

void FrameExport::ExportarSpeedButtonClick() {
    if (frame_.activeReport() == nullptr) return;
    template_->show();
    template_->raise();
    template_->activateWindow();
}

}  // namespace vellumark::gui
