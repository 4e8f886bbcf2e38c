#pragma once
// A file path in one line of a window: when it does not fit, its middle gives way, so the file
// name stays in sight; the whole path is the tool tip.
#include <QLabel>
#include <QString>

class QResizeEvent;

namespace vellumark::gui {

class ElidedPathLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedPathLabel(QWidget* parent = nullptr);

    // An empty path empties the label.
    void setPath(const QString& path);
    const QString& path() const { return path_; }

    // The label may be narrower than its path: the path is elided instead.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showElided();

    QString path_;
};

}  // namespace vellumark::gui
