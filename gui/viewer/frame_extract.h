#pragma once
// The frame's extractor command, the toolbar's "Montar Script de Exportação": shows the data
// extractor over the active report window. The extractor reads the window when "&Executar"
// is pressed, so it always extracts from the report the person is looking at.
#include <QObject>

namespace vellumark::gui {

class TFrameForm;
class TFrmExtract;

class FrameExtract : public QObject {
    Q_OBJECT
  public:
    // Connects the command of `frame`, which owns this object and the window.
    explicit FrameExtract(TFrameForm& frame);

    void ExtrairSpeedButtonClick();

    TFrmExtract& extractor() const { return *extract_; }

  private:
    TFrameForm& frame_;
    TFrmExtract* extract_;
};

}  // namespace vellumark::gui
