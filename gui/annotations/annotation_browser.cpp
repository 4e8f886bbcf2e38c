/*
 * Builds the browsing rows: a caption, the counter label and a horizontal scroll bar above a pair
 * of radio buttons. Scroll positions run from 1 to the row count while rows count from 0, so
 * setRowCount and showRow move the bar under a signal blocker. Only the user's scrolling emits
 * rowChosen, with the position minus one.
 */
#include "gui/annotations/annotation_browser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annotations/page_check.h"

namespace vellumark::gui {

AnnotationBrowser::AnnotationBrowser(QWidget* parent)
    : QWidget(parent),
      counter_(new QLabel(QString::fromStdString(annotations::PageCheck::counter(0, 0)), this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      public_(new QRadioButton(QStringLiteral("Pública"), this)),
      private_(new QRadioButton(QStringLiteral("Privada"), this)) {
    counter_->setObjectName(QStringLiteral("Label1"));
    counter_->setStyleSheet(QStringLiteral("background-color: yellow"));
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar_->setRange(0, 0);
    // With tracking off, valueChanged fires once when a drag ends, not at each step of it.
    scrollBar_->setTracking(false);
    public_->setObjectName(QStringLiteral("PublicaRadioButton"));
    private_->setObjectName(QStringLiteral("PrivadaRadioButton"));
    public_->setChecked(true);

    auto* browse = new QHBoxLayout;
    browse->addWidget(new QLabel(QStringLiteral("Anotação:"), this));
    browse->addWidget(counter_);
    browse->addWidget(scrollBar_, 1);
    auto* visibility = new QHBoxLayout;
    visibility->addWidget(public_);
    visibility->addWidget(private_);
    visibility->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(browse);
    layout->addLayout(visibility);

    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int position) {
        // An empty range (maximum 0) or a position below 1 chooses nothing; otherwise position 3
        // of 5 emits row 2.
        if (scrollBar_->maximum() < 1 || position < 1) return;
        emit rowChosen(static_cast<std::size_t>(std::min(position, scrollBar_->maximum())) - 1);
    });
}

void AnnotationBrowser::setRowCount(std::size_t count) {
    // The blocker keeps the range and value changes below from emitting rowChosen.
    const QSignalBlocker quiet(scrollBar_);
    // No rows gives the range 0 to 0 and a counter of 0 of 0; 3 rows give 1 to 3, starting at 1.
    const int first = count == 0 ? 0 : 1;
    scrollBar_->setRange(first, static_cast<int>(count));
    scrollBar_->setValue(first);
    counter_->setText(QString::fromStdString(
        annotations::PageCheck::counter(static_cast<std::size_t>(first), count)));
}

void AnnotationBrowser::showRow(std::size_t row, bool isPublic) {
    (isPublic ? public_ : private_)->setChecked(true);
    const QSignalBlocker quiet(scrollBar_);
    // QScrollBar clamps the value to the range set by setRowCount, while the counter text uses row
    // + 1 as given.
    scrollBar_->setValue(static_cast<int>(row) + 1);
    counter_->setText(QString::fromStdString(
        annotations::PageCheck::counter(row + 1, static_cast<std::size_t>(scrollBar_->maximum()))));
}

int AnnotationBrowser::position() const {
    return scrollBar_->value();
}

bool AnnotationBrowser::isPublic() const {
    return public_->isChecked();
}

void AnnotationBrowser::setPublic(bool isPublic) {
    (isPublic ? public_ : private_)->setChecked(true);
}

}  // namespace vellumark::gui
