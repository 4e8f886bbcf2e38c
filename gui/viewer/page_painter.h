#pragma once
// Shared with the printer; the viewer keeps its include path.
#include "gui/print/page_painter.h"
