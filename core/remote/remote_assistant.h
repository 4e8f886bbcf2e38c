#pragma once
// The remote assistant without its window: the catalogue folder sent to GetRelatorio for a
// group chosen in the remote tree, and the address and credentials of URLREMOTE.DAT.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalog/assisted_open_tree.h"
#include "core/catalog/catalogue_lists.h"

namespace vellumark::remote {

inline constexpr const char* kAssistedOpenRemote = "AssisAbreRemoto";
inline constexpr const char* kLoginFailed = "Conexão remota não foi realizada...";
inline constexpr const char* kNoQuerySupport =
    "Relatório remoto temporariamente sem suporte a query fácil. Utilize a função localizar.";

// The folder of report node `report` and its group node `group`: the system name, the group
// name and the subgroup name, each followed by "\" when found and left out otherwise, then
// the report code and "\". Nothing when the report code is not in the lists.
std::optional<std::string> remoteCatalogueFolder(const catalog::CatalogueLists& lists,
                                                 const catalog::TreeNode& report,
                                                 const catalog::TreeNode& group);

// The lines of URLREMOTE.DAT, a Windows-1252 file whose fields come back in UTF-8: the server's
// WSDL address, optionally "user/password" (without "/", the whole line is the password and the
// user is empty) and, optionally, the file of the CA certificates an https server is checked
// against (relative to the file's folder).
struct RemoteAddress {
    std::string url;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::filesystem::path caFile;  // empty: the system's CA store
};
RemoteAddress parseRemoteAddressFile(std::string_view text);

}  // namespace vellumark::remote
