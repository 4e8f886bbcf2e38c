/*
 * Builds the export dialog and the column template editor once, as separate windows owned by the
 * frame, and connects the frame's menu items and toolbar buttons to show them. Neither window
 * keeps a report. Each gets callbacks that ask the context for the active report window only at
 * the moment they run. The export source callback also refills hits_, so the search results it
 * points to stay alive until the next export asks again.
 */
#include "gui/viewer/frame_export.h"

#include <QAction>

#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_template.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameExport::FrameExport(FrameExportContext context)
    : QObject(&context.window), context_(std::move(context)) {
    QWidget& window = context_.window;
    QtInteraction& interaction = context_.interaction;
    // Gives no source when there is no report window or no work session; the session callback has
    // already shown its message by then.
    auto source = [this]() -> std::optional<ExportSource> {
        TEditForm* report = context_.activeReport();
        store::StoreSession* session = context_.storeSession();
        if (report == nullptr || session == nullptr) return std::nullopt;
        ExportSource source;
        source.document = &report->document();
        source.currentPage = report->currentPage();
        const ReportHits& found = report->searchHits();
        // Cleared on every call, so one window's hits never reach a report without a search.
        // source.hits points into this member, which is why the hits live here and not in the
        // lambda.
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
        return context_.interaction.openWithDesktop(QString::fromStdString(file.string()));
    };
    // Parented by the frame, which owns and deletes them; the Qt::Window flag makes each a window
    // of its own rather than a child drawn inside the frame.
    descom_ = new TFrmDescom({interaction, source, opener}, &window);
    descom_->setWindowFlag(Qt::Window);
    template_ = new TFrmTemplate(
        {.interaction = interaction,
         .indexFields = [this]() -> const store::DefChave* {
             TEditForm* report = context_.activeReport();
             return report ? &report->document().defChave() : nullptr;
         },
         .runModal = [this](QDialog& dialog) { context_.interaction.runModal(dialog); }},
        &window);
    template_->setWindowFlag(Qt::Window);

    const FrameActions& a = context_.actions;
    // The menu item and the toolbar button share one slot.
    for (QAction* command : {a.descompactar, a.toolDescompactar}) {
        connect(command, &QAction::triggered, this, &FrameExport::DescompactarClick);
    }
    for (QAction* command : {a.montarTemplate, a.toolTemplate}) {
        connect(command, &QAction::triggered, this, &FrameExport::ExportarSpeedButtonClick);
    }
}

void FrameExport::DescompactarClick() {
    if (context_.activeReport() == nullptr) return;
    // The scope is reset on every click, even while the dialog is already showing.
    descom_->resetScope();
    descom_->show();
    descom_->raise();
    descom_->activateWindow();
}

void FrameExport::ExportarSpeedButtonClick() {
    if (context_.activeReport() == nullptr) return;
    template_->show();
    template_->raise();
    template_->activateWindow();
}

}  // namespace vellumark::gui
