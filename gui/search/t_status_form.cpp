/*
 * Shows a read-only list of status lines in a fixed-pitch font, one item per string, closed by
 * Sair accepting the dialog. setLines replaces any earlier contents.
 */
#include "gui/search/t_status_form.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumark::gui {

TStatusForm::TStatusForm(QWidget* parent)
    : QDialog(parent), ListBox1(new QListWidget(this)), SairBut(new QPushButton("&Sair", this)) {
    setWindowTitle("Status da pesquisa especial");
    // The TypeWriter hint falls back to some monospaced face when Courier New is absent, so the
    // line prefixes stay aligned.
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    ListBox1->setFont(fixed);
    ListBox1->setObjectName("ListBox1");
    SairBut->setObjectName("SairBut");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(SairBut, 0, Qt::AlignHCenter);
    connect(SairBut, &QPushButton::clicked, this, &QDialog::accept);
}

void TStatusForm::setLines(const std::vector<std::string>& lines) {
    ListBox1->clear();
    for (const std::string& line : lines) ListBox1->addItem(QString::fromStdString(line));
}

}  // namespace vellumark::gui
