#pragma once
// The frame's export commands: "Descompactar Relatório..." shows the export dialog over the
// active report window, "Montar Template de Exportação..." the column template editor. The
// dialog reads the window at the moment a target is pressed, so it always exports the report
// the person is looking at.
#include <QObject>
#include <optional>

#include "core/export/search_hits.h"

namespace vellumark::gui {

class TFrameForm;
class TFrmDescom;
class TFrmTemplate;

class FrameExport : public QObject {
    Q_OBJECT
  public:
    // Connects the commands of `frame`, which owns this object and the two windows.
    explicit FrameExport(TFrameForm& frame);

    void DescompactarClick();
    void ExportarSpeedButtonClick();

    TFrmDescom& descom() const { return *descom_; }
    TFrmTemplate& templateEditor() const { return *template_; }

  private:
    TFrameForm& frame_;
    TFrmDescom* descom_;
    TFrmTemplate* template_;
    // The active window's search results, for the export running now.
    std::optional<exporting::SearchResultHits> hits_;
};

}  // namespace vellumark::gui
