#include "gui/catalog/aviso_p.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumark::gui {

TAvisoP::TAvisoP(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label1_(new QLabel(QStringLiteral("IMPRIMINDO ..."), this)),
      label2_(new QLabel(this)),
      button1_(new QPushButton(QStringLiteral("Fechar"), this)) {
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    label1_->setMinimumWidth(320);
    label1_->setWordWrap(true);
    label2_->setWordWrap(true);
    layout->addWidget(label1_);
    layout->addWidget(label2_);
    layout->addWidget(button1_, 0, Qt::AlignHCenter);
    connect(button1_, &QPushButton::clicked, this, &QDialog::close);
}

void TAvisoP::showText(const QString& text) {
    label1_->setText(text);
    show();
    raise();
    // The work that follows may run long on this thread; the notice must be readable meanwhile.
    repaint();
}

}  // namespace vellumark::gui
