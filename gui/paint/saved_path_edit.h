#pragma once
// An edit that holds the path of a saved file. Its text is the whole path, as typed or chosen;
// while it is not being edited it shows the file's name, elided in the middle when the box is
// narrow, and the whole path as its tool tip.
#include <QLineEdit>

namespace vellumark::gui {

class SavedPathEdit : public QLineEdit {
  public:
    explicit SavedPathEdit(QWidget* parent = nullptr);

    // What the box shows while it is not being edited.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellumark::gui
