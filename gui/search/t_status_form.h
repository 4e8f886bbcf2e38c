#pragma once
// `TStatusForm`, "Status da pesquisa especial": one fixed-pitch line per period of the last
// special search ("Ok -> " or "N  -> " and the period's name), closed with "&Sair".
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace vellumark::gui {

class TStatusForm : public QDialog {
    Q_OBJECT
  public:
    explicit TStatusForm(QWidget* parent = nullptr);

    // The lines (UTF-8), in period order.
    void setLines(const std::vector<std::string>& lines);

  private:
    // The controls, each named as its object name.
    QListWidget* ListBox1;
    QPushButton* SairBut;
};

}  // namespace vellumark::gui
