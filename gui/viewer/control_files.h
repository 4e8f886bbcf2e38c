#pragma once
// The control files the frame reads when it is created (see core/remote/control_files.h).
#include "core/remote/control_files.h"

namespace vellumark::gui {

using remote::ControlFiles;
using remote::parseRemoteControl;
using remote::readControlFiles;

}  // namespace vellumark::gui
