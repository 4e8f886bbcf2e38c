#include "gui/viewer/report_annotations.h"

#include <QPlainTextEdit>
#include <algorithm>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/page_check.h"
#include "core/annotations/report_key.h"
#include "gui/annotations/overlay_widget.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

ReportAnnotations::ReportAnnotations(TEditForm& report,
                                     annotations::AnnotationRepository& repository,
                                     QtInteraction& interaction)
    : QObject(&report),
      report_(report),
      repository_(repository),
      interaction_(interaction),
      image2_(new OverlayWidget(overlay_, &report.pageCanvas())),
      notesForm_(new TAnotaTextoForm(repository, interaction, &report)),
      drawingForm_(new TAnotaForm(
          repository, interaction, overlay_,
          [&interaction](const QColor& colour) { return interaction.chooseColour(colour); },
          &report)) {
    image2_->hide();
    connect(&report, &TEditForm::pageRendered, this, &ReportAnnotations::pageRendered);
    connect(&report, &TEditForm::leavingPage, this, &ReportAnnotations::offerToSaveBeforeLeaving);
    connect(&report, &TEditForm::pageBitmapRedrawn, this, &ReportAnnotations::pageBitmapRedrawn);
    connect(notesForm_, &TAnotaTextoForm::pageRenderRequested, &report, &TEditForm::redraw);
    connect(drawingForm_, &TAnotaForm::pageRenderRequested, &report, &TEditForm::redraw);
    connect(drawingForm_, &TAnotaForm::overlayShowRequested, this,
            &ReportAnnotations::MostraAsImagens);
    connect(drawingForm_, &TAnotaForm::overlayHideRequested, image2_, &QWidget::hide);
    connect(drawingForm_, &TAnotaForm::toolChanged, this, &ReportAnnotations::drawingStatusChanged);
}

ReportAnnotations* ReportAnnotations::of(const TEditForm& report) {
    return report.findChild<ReportAnnotations*>(QString(), Qt::FindDirectChildrenOnly);
}

QString ReportAnnotations::drawingStatus() const {
    return overlay_.FezAnotacoesGraficas ? drawingForm_->toolStatus() : QString();
}

void ReportAnnotations::pageRendered() {
    // A page drawn again ends the drawing and typing done on it.
    overlay_.FezAnotacoesGraficas = false;
    overlay_.Drawing = false;
    overlay_.TrataImage2(1, 1);
    untouched_.reset();
    image2_->hide();
    image2_->refresh();
    notesForm_->clearTyping();
    VerificaAnotacao();
    // While the palette is open the page takes strokes, also after a save or a page change.
    if (drawingForm_->isVisible() && report_.zoomLevel() == 0) {
        startDrawing();
        // Paging with the palette open asks to save only pages drawn on.
        untouched_ = overlay_.image();
    }
    emit drawingStatusChanged();
}

void ReportAnnotations::pageBitmapRedrawn(QSize size) {
    // An overlay not yet given a page (1 pixel wide) takes the size of the bitmap drawn; one
    // already drawn on or loaded keeps its picture.
    if (overlay_.image().width() != 1) return;
    overlay_.TrataImage2(std::max(size.width(), 1), std::max(size.height(), 1));
    image2_->refresh();
}

void ReportAnnotations::VerificaAnotacao() {
    const annotations::PageKey page{annotations::reportKeyOf(report_.document()),
                                    report_.currentPage()};
    notesForm_->setPage(page);
    drawingForm_->setPage(page);
    // A query that fails leaves what it did not read empty: the indicators stay hidden.
    annotations::PageCheck check = annotations::checkPage(repository_, page);
    for (const annotations::DamagedDrawing& damaged : check.damaged) {
        if (toldDamaged_.insert(damaged.id).second)
            interaction_.showMessage(annotations::damagedDrawingMessage(damaged));
    }
    if (check.firstDrawing) {
        overlay_.load(*check.firstDrawing);
        image2_->refresh();
        image2_->raise();
    }
    hasDrawings_ = check.hasDrawings();
    hasNotes_ = check.hasNotes();
    drawingForm_->loadDrawings(std::move(check.drawings));
    notesForm_->loadNotes(std::move(check.notes));
    emit checked();
}

void ReportAnnotations::AnotarGraphSpeedButtonClick() {
    if (report_.zoomLevel() != 0) {
        interaction_.showMessage(annotations::kZoomRefusal);
        return;
    }
    startDrawing();
    untouched_.reset();
    drawingForm_->SaveStyles();
    showPalette();
}

void ReportAnnotations::startDrawing() {
    const QSize page = report_.MoveDFActiveParaImage1();
    if (!overlay_.FezAnotacoesGraficas && !hasDrawings_)
        overlay_.TrataImage2(std::max(page.width(), 1), std::max(page.height(), 1));
    overlay_.FezAnotacoesGraficas = true;
    MostraAsImagens();
    emit drawingStatusChanged();
}

void ReportAnnotations::showPalette() {
    // First shown at the frame's top right, clear of the page's text, which starts at the left.
    if (!palettePlaced_) {
        drawingForm_->adjustSize();
        const QRect frame = report_.window()->geometry();
        drawingForm_->move(frame.right() - drawingForm_->width() - 24, frame.top() + 96);
        palettePlaced_ = true;
    }
    drawingForm_->show();
    drawingForm_->raise();
    drawingForm_->activateWindow();
}

void ReportAnnotations::AnotarTextoSpeedButtonClick() {
    interaction_.runModal(*notesForm_);
}

void ReportAnnotations::Animate2Click() {
    if (!image2_->isHidden()) {
        showPalette();
    } else {
        MostraAsImagens();
    }
}

void ReportAnnotations::zoomChanged() {
    if (report_.zoomLevel() != 0) {
        image2_->hide();
    } else if (overlay_.FezAnotacoesGraficas) {
        MostraAsImagens();
    }
}

void ReportAnnotations::MostraAsImagens() {
    // A drawing stored over a page drawn shorter or taller than this one still covers it.
    overlay_.setHeight(std::max(report_.showPageImage().height(), 1));
    image2_->refresh();
    image2_->show();
    image2_->raise();
}

void ReportAnnotations::offerToSaveBeforeLeaving() {
    // Taken first: saving the drawing draws the page again, which empties the memo.
    const auto note = notesForm_->pendingNote();
    const bool drawnOn = !untouched_ || overlay_.image() != *untouched_;
    if (overlay_.FezAnotacoesGraficas && drawnOn &&
        interaction_.askYesNo(annotations::kSaveDrawingsQuestion)) {
        drawingForm_->save();
    }
    notesForm_->offerToSaveBeforeLeaving(note);
}

QString ReportAnnotations::noteShownFor(std::int32_t page) const {
    if (page == report_.currentPage()) return notesForm_->memoText();
    const annotations::PageKey key{annotations::reportKeyOf(report_.document()), page};
    auto notes = repository_.visibleNotes(key.report, key.page);
    if (!notes || notes->empty()) return {};
    return QString::fromStdString(notes->front().text);
}

std::optional<annotations::Bitmap> ReportAnnotations::drawingShownFor(std::int32_t page) const {
    if (page == report_.currentPage()) {
        if (!overlay_.FezAnotacoesGraficas && !hasDrawings_) return std::nullopt;
        return overlay_.toBitmap();
    }
    const annotations::PageKey key{annotations::reportKeyOf(report_.document()), page};
    return annotations::checkPage(repository_, key).firstDrawing;
}

}  // namespace vellumark::gui
