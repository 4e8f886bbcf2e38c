#pragma once
// A box that holds the path of a saved file. Its text is the whole path, as typed or chosen;
// while it is not being edited it shows the file's name, elided in the middle when the box is
// narrow, and the whole path as its tool tip. A window that only shows the path makes it
// display-only.
#include <QLineEdit>

namespace vellumark::gui {

class SavedPathEdit : public QLineEdit {
  public:
    explicit SavedPathEdit(QWidget* parent = nullptr);

    // What the box shows while it is not being edited.
    QString shownText() const;
    // Read-only, without a frame, on the window's background: the path reads as a label.
    void setDisplayOnly();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellumark::gui
