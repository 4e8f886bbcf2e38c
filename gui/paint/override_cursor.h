#pragma once
#include <QApplication>

namespace vellumark::gui {

// The hourglass for as long as the object lives.
class OverrideCursor {
  public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

}  // namespace vellumark::gui
