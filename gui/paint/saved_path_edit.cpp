/*
 * A line edit that keeps the whole path as its text, with the native-separator form as its tool
 * tip. When it has no focus and holds text, it paints only the file name, elided in the middle to
 * fit.
 */
#include "gui/paint/saved_path_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vellumark::gui {

SavedPathEdit::SavedPathEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& path) { setToolTip(QDir::toNativeSeparators(path)); });
}

QString SavedPathEdit::shownText() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The 4 pixels match the 2-pixel inset on each side that paintEvent draws the text in.
    const int width =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).width() - 4;
    // Paths from files may separate folders with "\" as well.
    QString name =
        QFileInfo(QString(text()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // A path that ends in a separator has no file name, so the whole text is shown instead.
    if (name.isEmpty()) name = text();
    return fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(width, 0));
}

void SavedPathEdit::setDisplayOnly() {
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    QPalette colours = palette();
    // The base colour takes the window colour, so the box blends into its window.
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
}

void SavedPathEdit::paintEvent(QPaintEvent* event) {
    // Being edited, or empty, the box is a plain edit.
    if (hasFocus() || text().isEmpty()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Draws the frame panel itself, then the shown name in the Active or Disabled text colour, in
    // place of the edit's own text.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).adjusted(2, 0, -2, 0);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(contents, Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace vellumark::gui
