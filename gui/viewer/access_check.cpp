#include "gui/viewer/access_check.h"

#include "gui/catalog/form_geral.h"

namespace vellumark::gui {

bool VerificaSeguranca(TFormGeral& geral, const std::filesystem::path& report) {
    return geral.access().VerificaSeguranca(report);
}

}  // namespace vellumark::gui
