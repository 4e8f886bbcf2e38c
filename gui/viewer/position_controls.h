#pragma once
// One row of the frame's toolbar: a caption, an edit, its "v" button, a scroll bar and a
// position label ("N de M"). The page row and the search-result row are both one of these.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vellumark::gui {

struct ScrollState {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    QString label;
};

class PositionControls : public QWidget {
    Q_OBJECT
  public:
    PositionControls(const QString& caption, const QString& buttonHint, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QPushButton* goButton() const { return button_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    QLabel* positionLabel() const { return label_; }

    ScrollState state() const;
    // Sets range, position and label without telling anyone a scroll happened.
    void setState(const ScrollState& state);
    // Empties the edit and the label and sets the bar to 0/0/0.
    void reset();

  signals:
    // The person finished moving the bar (not while the thumb is dragged).
    void scrollEnded();

  private:
    QLineEdit* edit_;
    QPushButton* button_;
    QScrollBar* scrollBar_;
    QLabel* label_;
};

}  // namespace vellumark::gui
