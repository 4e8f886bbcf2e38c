#pragma once
// The frame's annotation commands: the "Anotação Gráfica" and "Anotação de Texto" buttons, the
// two indicators that show while the active window's page has drawings or notes, and the
// overlay following the zoom commands. Each report window gets its ReportAnnotations here.
#include <QObject>
#include <functional>
#include <string>

#include "core/annotations/annotation_repository.h"

class QLabel;
class QMainWindow;
class QMdiArea;

namespace vellumark::catalog {
class DatabaseConnection;
}

namespace vellumark::gui {

struct FrameActions;
class QtInteraction;
class TEditForm;

// What the annotation commands need of the program around them. Everything outlives the
// object; the function is called only once a command runs.
struct FrameAnnotationsContext {
    // Its status bar shows the drawing tool line.
    QMainWindow& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // The report windows, whose activation changes the indicators.
    QMdiArea& reports;
    // The report window the commands act on; null without one.
    std::function<TEditForm*()> activeReport;
    catalog::DatabaseConnection& catalogue;
    // The current user, upper case.
    std::string userCode;
};

class FrameAnnotations : public QObject {
    Q_OBJECT
  public:
    explicit FrameAnnotations(FrameAnnotationsContext context);

    // Gives a new report window its annotations, before it shows its first page.
    void attach(TEditForm& report);

  private:
    void showIndicatorsOf(const TEditForm* report);
    void showDrawingStatusOf(const TEditForm* report);

    FrameAnnotationsContext context_;
    annotations::AnnotationRepository repository_;
    QLabel* drawingStatus_ = nullptr;
};

}  // namespace vellumark::gui
