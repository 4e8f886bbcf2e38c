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

    QLabel& noticeLine() const { return *noticeLine_; }
    QLabel& secondLine() const { return *secondLine_; }
    QPushButton& closeButton() const { return *closeButton_; }

  private:
    QLabel* noticeLine_;
    QLabel* secondLine_;
    QPushButton* closeButton_;
};

}  // namespace vellumark::gui
