#pragma once
// The frame's extractor command, the toolbar's "Montar Script de Exportação": shows the data
// extractor over the active report window. The extractor reads the window when "&Executar"
// is pressed, so it always extracts from the report the person is looking at.
#include <QObject>
#include <functional>

namespace vellumark::gui {

struct FrameActions;
class QtInteraction;
class TEditForm;
class TFrmExtract;

// What the extractor command needs of the program around it. Everything outlives the object;
// the functions are called only once a command runs.
struct FrameExtractContext {
    // Owns this object and parents the extractor.
    QWidget& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // The report window the command acts on; null without one.
    std::function<TEditForm*()> activeReport;
    // Closes the open assistants, local and remote, before the extractor shows.
    std::function<void()> closeAssistants;
};

class FrameExtract : public QObject {
    Q_OBJECT
  public:
    // Connects the context's command.
    explicit FrameExtract(FrameExtractContext context);

    void ExtrairSpeedButtonClick();

    TFrmExtract& extractor() const { return *extract_; }

  private:
    FrameExtractContext context_;
    TFrmExtract* extract_;
};

}  // namespace vellumark::gui
