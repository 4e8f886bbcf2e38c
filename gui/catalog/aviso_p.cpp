/*
 * A non-modal notice dialog with a title bar, two word-wrapped labels and a Fechar button that
 * closes it. showText writes the first label and paints it at once.
 */
#include "gui/catalog/aviso_p.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumark::gui {

TAvisoP::TAvisoP(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      noticeLine_(new QLabel(QStringLiteral("IMPRIMINDO ..."), this)),
      secondLine_(new QLabel(this)),
      closeButton_(new QPushButton(QStringLiteral("Fechar"), this)) {
    setWindowTitle(QApplication::applicationDisplayName());
    // Not modal, so the work it reports on goes on while it shows.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    // The minimum width keeps a short notice from shrinking the window too small.
    noticeLine_->setMinimumWidth(320);
    noticeLine_->setWordWrap(true);
    secondLine_->setWordWrap(true);
    layout->addWidget(noticeLine_);
    layout->addWidget(secondLine_);
    layout->addWidget(closeButton_, 0, Qt::AlignHCenter);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
}

void TAvisoP::showText(const QString& text) {
    noticeLine_->setText(text);
    show();
    raise();
    // The work that follows may run long on this thread; the notice must be readable meanwhile.
    repaint();
}

}  // namespace vellumark::gui
