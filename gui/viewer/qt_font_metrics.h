#pragma once
// Shared with the printer; the viewer keeps its include path.
#include "gui/print/qt_font_metrics.h"
