/*
 * Builds the database context: the connections, found from the program directory, then an access
 * check for the logged-in user over them, then the assisted-open model over that check. It opens
 * the connections at once. The catalogue probe and the field blocker of the last check are read
 * from these members.
 */
#include "gui/catalog/form_geral.h"

#include "core/catalog/field_blocking.h"
#include "core/common/user_name.h"

namespace vellumark::gui {
namespace {

// Without a login name no catalogue rule can name this user, so checked reports are refused.
std::string userCodeOrNone() {
    auto user = common::currentUserCode();
    // An empty code stands for no login name.
    return user ? *user : std::string();
}

}  // namespace

TFormGeral::TFormGeral(common::Interaction& interaction,
                       const std::filesystem::path& programDirectory,
                       std::filesystem::path archiveRoot)
    : databases_(programDirectory),
      access_(databases_, interaction, userCodeOrNone(), "vellumark"),
      assistedOpen_(access_, std::move(archiveRoot)) {
    databases_.openAtStartUp();
}

bool TFormGeral::catalogueAnswers(bool connectWhenClosed) {
    catalog::DatabaseConnection& catalogue = databases_.catalogue();
    // Without `connectWhenClosed`, a closed connection answers false with no attempt to connect.
    if (!connectWhenClosed && !catalogue.connected()) return false;
    soci::session* sql = catalogue.session();
    if (sql == nullptr) return false;
    try {
        long long rows = 0;
        *sql << "SELECT COUNT(*) FROM DFN", soci::into(rows);
        return true;
    } catch (const soci::soci_error&) {
        catalogue.forgetIfLost();
        return false;
    }
}

render::FieldBlocker TFormGeral::fieldBlockerOfLastCheck() const {
    return catalog::fieldBlockerFor(access_.fieldBlockingRules());
}

void TFormGeral::shutdown() { databases_.shutdown(); }

}  // namespace vellumark::gui
