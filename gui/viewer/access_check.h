#pragma once
// The single way in for the access check that every local open runs first.
#include <filesystem>

namespace vellumark::gui {

// True when the current user may open the report at `report`.
bool VerificaSeguranca(const std::filesystem::path& report);

}  // namespace vellumark::gui
