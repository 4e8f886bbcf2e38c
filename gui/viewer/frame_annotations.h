#pragma once
// The frame's annotation commands: the "Anotação Gráfica" and "Anotação de Texto" buttons, the
// two indicators that show while the active window's page has drawings or notes, and the
// overlay following the zoom commands. Each report window gets its ReportAnnotations here.
#include <QObject>
#include <string>

#include "core/annotations/annotation_repository.h"

class QLabel;

namespace vellumark::catalog {
class DatabaseConnection;
}

namespace vellumark::gui {

class ReportAnnotations;
class TEditForm;
class TFrameForm;

class FrameAnnotations : public QObject {
    Q_OBJECT
  public:
    // `catalogue` outlives this object; `userCode` is the current user, upper case.
    FrameAnnotations(TFrameForm& frame, catalog::DatabaseConnection& catalogue,
                     std::string userCode);

    // Gives a new report window its annotations, before it shows its first page.
    void attach(TEditForm& report);
    // The annotations of a report window; null for a window without them.
    static ReportAnnotations* of(const TEditForm& report);

  private:
    void showIndicatorsOf(const TEditForm* report);
    void showDrawingStatusOf(const TEditForm* report);

    TFrameForm& frame_;
    annotations::AnnotationRepository repository_;
    QLabel* drawingStatus_ = nullptr;
};

}  // namespace vellumark::gui
