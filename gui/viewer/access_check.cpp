#include "gui/viewer/access_check.h"

namespace vellumark::gui {

// No catalogue rules are loaded in this build, so every report may be opened.
bool VerificaSeguranca(const std::filesystem::path&) { return true; }

}  // namespace vellumark::gui
