#pragma once
#include <QDialog>

namespace vellumark::gui {

// "Sobre o Vellumark": the product line and the build's version.
class TSobreForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSobreForm(QWidget* parent = nullptr);
};

}  // namespace vellumark::gui
