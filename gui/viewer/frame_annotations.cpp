#include "gui/viewer/frame_annotations.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/report_annotations.h"

namespace vellumark::gui {

FrameAnnotations::FrameAnnotations(FrameAnnotationsContext context)
    : context_(std::move(context)), repository_(context_.catalogue, context_.userCode) {
    const FrameActions& a = context_.actions;
    // Each command acts on the active window's annotations; without a window it does nothing.
    auto onActive = [this](void (ReportAnnotations::*command)()) {
        return [this, command] {
            const TEditForm* report = context_.activeReport();
            if (ReportAnnotations* annotations = report ? ReportAnnotations::of(*report) : nullptr)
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
    connect(&context_.reports, &QMdiArea::subWindowActivated, this, [this] {
        showIndicatorsOf(context_.activeReport());
        showDrawingStatusOf(context_.activeReport());
    });
    // The line that says which drawing tool is on; a widget of the status bar rather than its
    // message, which the menus' status tips would wipe out. Made now so the page does not move
    // when drawing starts.
    drawingStatus_ = new QLabel(&context_.window);
    drawingStatus_->setObjectName(QStringLiteral("DrawingStatus"));
    context_.window.statusBar()->addWidget(drawingStatus_, 1);
}

void FrameAnnotations::attach(TEditForm& report) {
    auto* annotations = new ReportAnnotations(report, repository_, context_.interaction);
    connect(annotations, &ReportAnnotations::checked, this, [this, &report] {
        if (context_.activeReport() == &report) showIndicatorsOf(&report);
    });
    connect(annotations, &ReportAnnotations::drawingStatusChanged, this, [this, &report] {
        if (context_.activeReport() == &report) showDrawingStatusOf(&report);
    });
}

void FrameAnnotations::showDrawingStatusOf(const TEditForm* report) {
    const ReportAnnotations* annotations = report ? ReportAnnotations::of(*report) : nullptr;
    drawingStatus_->setText(annotations ? annotations->drawingStatus() : QString());
}

void FrameAnnotations::showIndicatorsOf(const TEditForm* report) {
    const ReportAnnotations* annotations = report ? ReportAnnotations::of(*report) : nullptr;
    context_.actions.indicadorGrafica->setVisible(annotations && annotations->TemAnotacaoGrafica());
    context_.actions.indicadorTexto->setVisible(annotations && annotations->TemAnotacaoDeTexto());
}

}  // namespace vellumark::gui
