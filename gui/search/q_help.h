#pragma once
// `TQHelp`, "Quick Help": six fixed-pitch lines of help on white, shown modally by the
// dialogs that explain their cells on a double click.
#include <QDialog>
#include <QStringList>
#include <array>

class QLabel;

namespace vellumark::gui {

class TQHelp : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kLines = 6;

    explicit TQHelp(QWidget* parent = nullptr);

    // Empties the six lines.
    void CleanTheMess();
    // Empties the lines, then fills them from the top; lines past the sixth are dropped.
    void setLines(const QStringList& lines);
    QString line(int index) const;

  private:
    std::array<QLabel*, kLines> labels_{};
};

}  // namespace vellumark::gui
