/*
 * Builds the Quick Help window: a white dialog with six plain-text labels in a fixed-pitch font,
 * stacked above an OK button that accepts it. setLines clears every label before it fills them, so
 * a shorter list leaves no stale lines below it.
 */
#include "gui/search/q_help.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace vellumark::gui {

TQHelp::TQHelp(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Quick Help");
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    // If Courier New is missing, the TypeWriter hint asks Qt for another fixed-pitch font.
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    for (QLabel*& label : labels_) {
        label = new QLabel(this);
        label->setFont(fixed);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TQHelp::CleanTheMess() {
    for (QLabel* label : labels_) label->clear();
}

void TQHelp::setLines(const QStringList& lines) {
    CleanTheMess();
    // Stops at whichever list ends first: eight lines fill labels 0 to 5 and drop two; three lines
    // leave labels 3 to 5 empty from CleanTheMess.
    for (int i = 0; i < kLines && i < lines.size(); ++i) labels_[i]->setText(lines[i]);
}

QString TQHelp::line(int index) const {
    // at() throws std::out_of_range for any index outside 0 to 5.
    return labels_.at(static_cast<std::size_t>(index))->text();
}

}  // namespace vellumark::gui
