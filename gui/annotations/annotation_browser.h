#pragma once
// The browsing rows both annotation windows share: "Anotação:" with the yellow counter and the
// scroll bar over the page's stored rows, and the public/private choice that shows the flag of
// the row shown and sets the flag of a save. Only a finished scroll action chooses a row, and it
// goes straight to the row at the scroll position.
#include <QWidget>
#include <cstddef>

class QLabel;
class QRadioButton;
class QScrollBar;

namespace vellumark::gui {

class AnnotationBrowser : public QWidget {
    Q_OBJECT
  public:
    explicit AnnotationBrowser(QWidget* parent);

    // "0 de 0" for none, else positions 1 to `count` (the row itself is shown by showRow).
    void setRowCount(std::size_t count);
    // Row `row` (from 0) is the one shown: the scroll position, "position de count", its flag.
    void showRow(std::size_t row, bool isPublic);
    int position() const;
    bool isPublic() const;
    // The flag a save sets, as if the user chose it.
    void setPublic(bool isPublic);

  signals:
    // A finished scroll action chose row `row` (from 0), within the rows.
    void rowChosen(std::size_t row);

  private:
    QLabel* counter_;
    QScrollBar* scrollBar_;
    QRadioButton* public_;
    QRadioButton* private_;
};

}  // namespace vellumark::gui
