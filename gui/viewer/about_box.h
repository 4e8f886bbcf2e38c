#pragma once
#include <QDialog>
#include <QString>

namespace vellumark::gui {

// "Viewer V1.2 - DD/MM/YYYY": the release as the frame's title and the about box show it.
QString releaseLine();
// The frame's title: "Vellumark - " and the release line.
QString releaseTitle();

// "Sobre o Vellumark": the product line and the build's version.
class TSobreForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSobreForm(QWidget* parent = nullptr);
};

}  // namespace vellumark::gui
