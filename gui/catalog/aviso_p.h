#pragma once
// The notice window: one line of progress or notice text that does not stop the work going on,
// and a button that takes it away.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vellumark::gui {

class TAvisoP : public QDialog {
    Q_OBJECT
  public:
    explicit TAvisoP(QWidget* parent = nullptr);

    // Shows `text` in the first line without waiting, painted at once.
    void showText(const QString& text);

    QLabel& Label1() const { return *label1_; }
    QLabel& Label2() const { return *label2_; }
    QPushButton& Button1() const { return *button1_; }

  private:
    QLabel* label1_;
    QLabel* label2_;
    QPushButton* button1_;
};

}  // namespace vellumark::gui
