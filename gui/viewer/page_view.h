#pragma once
// The page display: shows one page of the page model at a scale, inside a scroll area.
#include <QWidget>

#include "core/render/page_model.h"

namespace vellumark::gui {

enum class ScaleMode { kFitWidth, kFitHeight, kPercent };

class PageView : public QWidget {
    Q_OBJECT
  public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(render::Page page);
    const render::Page& page() const { return page_; }

    // Fit modes measure against `viewport` (the visible part of the scroll area).
    void setScale(ScaleMode mode, int percent, QSize viewport);
    double scale() const { return scale_; }

    // The page painted at the current scale, for saving and for page image mode.
    QImage renderImage() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void resizeToPage();

    render::Page page_;
    double scale_ = 1.0;
};

}  // namespace vellumark::gui
