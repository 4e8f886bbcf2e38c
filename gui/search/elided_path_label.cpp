/*
 * Keeps the full path in path_ and shows a middle-elided copy fitted to the current content width,
 * recomputed on each setPath and resize.
 */
#include "gui/search/elided_path_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace vellumark::gui {

ElidedPathLabel::ElidedPathLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so a path is never read as markup.
    setTextFormat(Qt::PlainText);
}

void ElidedPathLabel::setPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    showElided();
}

QSize ElidedPathLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedPathLabel::showElided() {
    setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width()));
}

}  // namespace vellumark::gui
