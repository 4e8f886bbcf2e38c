#pragma once
// The frame's export commands: "Descompactar Relatório..." shows the export dialog over the
// active report window, "Montar Template de Exportação..." the column template editor. The
// dialog reads the window at the moment a target is pressed, so it always exports the report
// the person is looking at.
#include <QObject>
#include <functional>
#include <optional>

#include "core/export/search_hits.h"

namespace vellumark::store {
class StoreSession;
}

namespace vellumark::gui {

struct FrameActions;
class QtInteraction;
class TEditForm;
class TFrmDescom;
class TFrmTemplate;

// What the export commands need of the program around them. Everything outlives the object;
// the functions are called only once a command runs.
struct FrameExportContext {
    // Owns this object and parents the two windows.
    QWidget& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // The report window the commands act on; null without one.
    std::function<TEditForm*()> activeReport;
    // The work session; null (after the message) when it cannot be made.
    std::function<store::StoreSession*()> storeSession;
};

class FrameExport : public QObject {
    Q_OBJECT
  public:
    // Connects the context's commands.
    explicit FrameExport(FrameExportContext context);

    void DescompactarClick();
    void ExportarSpeedButtonClick();

    TFrmDescom& descom() const { return *descom_; }
    TFrmTemplate& templateEditor() const { return *template_; }

  private:
    FrameExportContext context_;
    TFrmDescom* descom_;
    TFrmTemplate* template_;
    // The active window's search results, for the export running now.
    std::optional<exporting::SearchResultHits> hits_;
};

}  // namespace vellumark::gui
