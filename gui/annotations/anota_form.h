#pragma once
// "Anotações": the drawing palette of a report window (tools, pen and brush), the browser of
// the page's stored drawings, and where drawings are saved, deleted and hidden. One per report
// window, a tool window beside the page: the page takes strokes while it is open. It works on
// the window's drawing overlay; the report
// window hands it each page check's drawings (`loadDrawings`) and answers its requests to show
// the page again, to show the overlay over the page image and to hide it.
#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "core/annotations/annotation_repository.h"
#include "core/common/interaction.h"
#include "gui/annotations/annotation_browser.h"
#include "gui/annotations/drawing_overlay.h"

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vellumark::gui {

class TAnotaForm : public QDialog {
    Q_OBJECT
  public:
    // Opens a colour dialog on a colour; nothing when the user cancels.
    using ColourChooser = std::function<std::optional<QColor>(const QColor&)>;

    // The references must outlive the window.
    TAnotaForm(annotations::AnnotationRepository& repository, common::Interaction& interaction,
               DrawingOverlay& overlay, ColourChooser chooseColour, QWidget* parent = nullptr);

    void setPage(const annotations::PageKey& page) { page_ = page; }
    // The page check's drawings step: "0 de 0" for none, else "1 de N" with the first one
    // (already in the overlay) and its public flag shown.
    void loadDrawings(std::vector<annotations::StoredDrawing> drawings);

    // Pen, brush and tool as they were when the window was shown, for "&Sair" to put back.
    void SaveStyles();
    void RestoreStyles();
    // Saves the overlay as a new drawing of the page (the page-leave prompt's Yes).
    void save();

    // One short line naming the tool that draws and how to use it, for the status bar.
    QString toolStatus() const;

    // Saved by SaveStyles.
    TDrawingTool DrawingToolAux = TDrawingTool::dtFree;
    Qt::BrushStyle BrushStyle = Qt::NoBrush;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    int PenWide = 1;

  signals:
    void toolChanged();
    void pageRenderRequested();
    void overlayShowRequested();
    void overlayHideRequested();

  private:
    QToolButton& toolButton(TDrawingTool tool) const;
    QToolButton& penStyleButton(Qt::PenStyle style) const;
    QToolButton& brushStyleButton(Qt::BrushStyle style) const;
    void ExcluirButtonClick();
    // Loads browse row `row` into the overlay (`LoadImage2`) and shows its place.
    void LoadImage2(std::size_t row);
    const annotations::StoredDrawing* shown() const;

    annotations::AnnotationRepository& repository_;
    common::Interaction& interaction_;
    DrawingOverlay& overlay_;
    ColourChooser chooseColour_;
    annotations::PageKey page_;
    std::vector<annotations::StoredDrawing> drawings_;  // the browse set
    std::size_t current_ = 0;
    QButtonGroup* tools_;
    QButtonGroup* penStyles_;
    QButtonGroup* brushStyles_;
    QPushButton* penColour_;
    QPushButton* brushColour_;
    QSpinBox* penWidth_;
    AnnotationBrowser* browser_;
    QPushButton* ok_;
    QPushButton* close_;
    QPushButton* hide_;
    QPushButton* save_;
    QPushButton* delete_;
};

}  // namespace vellumark::gui
