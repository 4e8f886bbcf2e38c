#include "gui/viewer/frame_annotations.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/report_annotations.h"

namespace vellumark::gui {

FrameAnnotations::FrameAnnotations(TFrameForm& frame, catalog::DatabaseConnection& catalogue,
                                   std::string userCode)
    : frame_(frame), repository_(catalogue, std::move(userCode)) {
    const FrameActions& a = frame.actions();
    // Each command acts on the active window's annotations; without a window it does nothing.
    auto onActive = [this](void (ReportAnnotations::*command)()) {
        return [this, command] {
            const TEditForm* report = frame_.activeReport();
            if (ReportAnnotations* annotations = report ? of(*report) : nullptr)
                (annotations->*command)();
        };
    };
    connect(a.toolAnotacaoGrafica, &QAction::triggered, this,
            onActive(&ReportAnnotations::AnotarGraphSpeedButtonClick));
    for (QAction* text : {a.toolAnotacaoTexto, a.indicadorTexto}) {
        connect(text, &QAction::triggered, this,
                onActive(&ReportAnnotations::AnotarTextoSpeedButtonClick));
    }
    connect(a.indicadorGrafica, &QAction::triggered, this,
            onActive(&ReportAnnotations::Animate2Click));
    // Connected after the frame's own zoom handlers, so the zoom level is already the new one.
    for (QAction* zoom : {a.zoomIn, a.toolZoomIn, a.zoomOut, a.toolZoomOut, a.normal, a.toolNormal})
        connect(zoom, &QAction::triggered, this, onActive(&ReportAnnotations::zoomChanged));
    connect(&frame.mdiArea(), &QMdiArea::subWindowActivated, this, [this] {
        showIndicatorsOf(frame_.activeReport());
        showDrawingStatusOf(frame_.activeReport());
    });
    // The line that says which drawing tool is on; a widget of the status bar rather than its
    // message, which the menus' status tips would wipe out. Made now so the page does not move
    // when drawing starts.
    drawingStatus_ = new QLabel(&frame);
    drawingStatus_->setObjectName(QStringLiteral("DrawingStatus"));
    frame.statusBar()->addWidget(drawingStatus_, 1);
}

void FrameAnnotations::attach(TEditForm& report) {
    auto* annotations = new ReportAnnotations(report, repository_, frame_.interaction());
    connect(annotations, &ReportAnnotations::checked, this, [this, &report] {
        if (frame_.activeReport() == &report) showIndicatorsOf(&report);
    });
    connect(annotations, &ReportAnnotations::drawingStatusChanged, this, [this, &report] {
        if (frame_.activeReport() == &report) showDrawingStatusOf(&report);
    });
}

void FrameAnnotations::showDrawingStatusOf(const TEditForm* report) {
    const ReportAnnotations* annotations = report ? of(*report) : nullptr;
    drawingStatus_->setText(annotations ? annotations->drawingStatus() : QString());
}

ReportAnnotations* FrameAnnotations::of(const TEditForm& report) {
    return report.findChild<ReportAnnotations*>(QString(), Qt::FindDirectChildrenOnly);
}

void FrameAnnotations::showIndicatorsOf(const TEditForm* report) {
    const ReportAnnotations* annotations = report ? of(*report) : nullptr;
    frame_.actions().indicadorGrafica->setVisible(annotations && annotations->TemAnotacaoGrafica());
    frame_.actions().indicadorTexto->setVisible(annotations && annotations->TemAnotacaoDeTexto());
}

}  // namespace vellumark::gui
