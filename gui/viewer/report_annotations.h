#pragma once
// The annotations of one report window: its drawing overlay over the page, its notes window and
// its drawing window, the page check after every render and the offer to save unsaved work
// before the window leaves its page. Made by the frame for each report window and owned by it.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <optional>
#include <set>

#include "core/annotations/annotation_repository.h"
#include "gui/annotations/anota_form.h"
#include "gui/annotations/anota_texto_form.h"
#include "gui/annotations/drawing_overlay.h"

namespace vellumark::gui {

class OverlayWidget;
class QtInteraction;
class TEditForm;

class ReportAnnotations : public QObject {
    Q_OBJECT
  public:
    // `repository` and `interaction` outlive the report window.
    ReportAnnotations(TEditForm& report, annotations::AnnotationRepository& repository,
                      QtInteraction& interaction);

    // The annotations of a report window; null for a window without them.
    static ReportAnnotations* of(const TEditForm& report);

    // The page check: both windows loaded with the page's visible notes and drawings.
    void VerificaAnotacao();
    bool TemAnotacaoGrafica() const { return hasDrawings_; }
    bool TemAnotacaoDeTexto() const { return hasNotes_; }
    bool FezAnotacoesGraficas() const { return overlay_.FezAnotacoesGraficas; }

    // The frame's commands on this window.
    void AnotarGraphSpeedButtonClick();
    void AnotarTextoSpeedButtonClick();
    void Animate2Click();
    // After a zoom command: the overlay hides while zoomed and comes back at normal zoom.
    void zoomChanged();
    // The page image with the overlay in front of it.
    void MostraAsImagens();
    // What the window shows of page `page` once it renders it, for printing: for the page
    // shown, the note in the notes window and the overlay as drawn (unsaved work included);
    // for another page, its first visible note and drawing. Empty and none when it has none or
    // the catalogue does not answer.
    QString noteShownFor(std::int32_t page) const;
    std::optional<annotations::Bitmap> drawingShownFor(std::int32_t page) const;

    // The status bar's line while drawing is on for the page; empty otherwise.
    QString drawingStatus() const;

    TAnotaForm& AnotaForm() const { return *drawingForm_; }
    TAnotaTextoForm& AnotaTextoForm() const { return *notesForm_; }
    DrawingOverlay& overlay() { return overlay_; }
    OverlayWidget& Image2() const { return *image2_; }

  signals:
    // The page's indicators may have changed.
    void checked();
    // drawingStatus() may have changed.
    void drawingStatusChanged();

  private:
    void pageRendered();
    void pageBitmapRedrawn(QSize size);
    void offerToSaveBeforeLeaving();
    // Graphic annotation mode on for the page shown, the overlay over the page image.
    void startDrawing();
    void showPalette();

    TEditForm& report_;
    annotations::AnnotationRepository& repository_;
    QtInteraction& interaction_;
    DrawingOverlay overlay_;
    OverlayWidget* image2_;
    TAnotaTextoForm* notesForm_;
    TAnotaForm* drawingForm_;
    bool hasDrawings_ = false;
    bool hasNotes_ = false;
    bool palettePlaced_ = false;
    // The overlay as the palette's page change left it, before any stroke; none when the user
    // started drawing on the page.
    std::optional<QImage> untouched_;
    // Damaged drawings already named to the user.
    std::set<std::int64_t> toldDamaged_;
};

}  // namespace vellumark::gui
