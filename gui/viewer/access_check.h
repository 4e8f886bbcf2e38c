#pragma once
// The single way in for the access check that every local open runs first.
#include <filesystem>

namespace vellumark::gui {

class TFormGeral;

// True when the current user may open the report at `report`; the check shows its own
// messages, the caller the refusal. Reports not allowed are never read.
bool VerificaSeguranca(TFormGeral& geral, const std::filesystem::path& report);

}  // namespace vellumark::gui
