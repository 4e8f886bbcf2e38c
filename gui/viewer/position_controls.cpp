/*
 * Builds one toolbar row and turns the scroll bar's movements into one scrollEnded signal per
 * finished move. state and setState copy the bar's range, value and label out and back in.
 * setState is silent, so a caller can save and restore a row without it counting as a scroll.
 */
#include "gui/viewer/position_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace vellumark::gui {

PositionControls::PositionControls(const QString& caption, const QString& buttonHint,
                                   QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QPushButton(QStringLiteral("v"), this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      label_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(new QLabel(caption, this));
    edit_->setMaximumWidth(70);
    layout->addWidget(edit_);
    button_->setToolTip(buttonHint);
    button_->setMaximumWidth(24);
    layout->addWidget(button_);
    scrollBar_->setMinimumWidth(140);
    layout->addWidget(scrollBar_);
    label_->setMinimumWidth(90);
    layout->addWidget(label_);
    reset();

    // A drag reports only when the thumb is let go; arrows and page clicks end at once.
    connect(scrollBar_, &QScrollBar::sliderReleased, this, &PositionControls::scrollEnded);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] {
        // While the thumb is held down, each value change is skipped here; sliderReleased reports
        // the drag once it ends.
        if (!scrollBar_->isSliderDown()) emit scrollEnded();
    });
}

ScrollState PositionControls::state() const {
    return {scrollBar_->minimum(), scrollBar_->maximum(), scrollBar_->value(), label_->text()};
}

void PositionControls::setState(const ScrollState& state) {
    // The blocker stops setRange and setValue from firing valueChanged, which would otherwise emit
    // scrollEnded.
    QSignalBlocker blocker(scrollBar_);
    scrollBar_->setRange(state.minimum, state.maximum);
    scrollBar_->setValue(state.position);
    label_->setText(state.label);
}

void PositionControls::reset() {
    setState({});
    edit_->clear();
}

}  // namespace vellumark::gui
