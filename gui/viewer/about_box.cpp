#include "gui/viewer/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vellumark::gui {

TSobreForm::TSobreForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vellumark"));
    auto* layout = new QVBoxLayout(this);
    auto* product =
        new QLabel(QStringLiteral("Vellumark - ERM (Enterprise Report Management)"), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    layout->addWidget(product);
    layout->addWidget(new QLabel(QStringLiteral("Viewer V8.4.2.14 - 27/11/2013"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace vellumark::gui
