// `remote`: the report service from the command line, printing what the viewer would show in
// the formats of the local tree, runs, info and page commands.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/catalog/assisted_open_tree.h"
#include "core/catalog/checked_open.h"
#include "core/common/cp1252.h"
#include "core/common/paths.h"
#include "core/common/user_name.h"
#include "core/remote/password_prompt.h"
#include "core/remote/query_dates.h"
#include "core/remote/remote_assistant.h"
#include "core/remote/remote_catalogue.h"
#include "core/remote/report_opening.h"
#include "core/remote/run_path.h"
#include "core/remote/service_client.h"
#include "core/search/query_file.h"
#include "core/store/report_document.h"

namespace vellumark::cli {
namespace {

// After parseRemoteOptions succeeds, operands[0] is a known action, and the operand count matches
// that action.
struct RemoteOptions {
    std::optional<std::string> url;
    std::optional<std::string> user;
    std::filesystem::path caFile;
    std::optional<std::string> dateFormat;  // how the query file's dates are written
    std::vector<std::string> operands;      // the action and its operands
};

// A UsageError for arguments that do not fit.
RemoteOptions parseRemoteOptions(const Arguments& args) {
    // Any number of operands is accepted here, and their count is checked against the action
    // below.
    const CommandLine line(
        args, {{"--url", true}, {"--user", true}, {"--ca-file", true}, {"--date-format", true}},
        CommandLine::kAnyCount);
    RemoteOptions o;
    o.url = line.value("--url");
    o.user = line.value("--user");
    o.caFile = line.value("--ca-file").value_or("");
    o.dateFormat = line.value("--date-format");
    o.operands = line.operands();
    // Each action with its operands.
    static const std::map<std::string, std::string, std::less<>> kActions = {
        {"login", ""},    {"tree", ""},       {"runs", "CODREL GROUP"},
        {"open", "PATH"}, {"page", "PATH N"}, {"query", "PATH QUERY.sql"}};
    constexpr const char* kWhich = "login, tree, runs, open, page or query";
    requireUsage(!o.operands.empty(), std::string("missing the action: ") + kWhich);
    auto found = kActions.find(o.operands[0]);
    requireUsage(found != kActions.end(),
                 "unknown action '" + o.operands[0] + "' (one of " + kWhich + ")");
    // For "PATH N", one space gives 2 operands, so 3 with the action; an empty entry such as
    // login's means 0.
    const std::size_t wanted =
        found->second.empty()
            ? 0
            : 1 + static_cast<std::size_t>(std::ranges::count(found->second, ' '));
    requireUsage(o.operands.size() == wanted + 1, found->second.empty()
                                                      ? found->first + " takes no operands"
                                                      : found->first + " takes " + found->second);
    requireUsage(!o.dateFormat || o.operands[0] == "query", "--date-format goes with query");
    // The size check has already passed, so operands[2] exists for page, and operands.back() names
    // the same element in the message.
    requireUsage(o.operands[0] != "page" || pageNumber(o.operands[2]),
                 "page takes a page number N from 1, not '" + o.operands.back() + "'");
    return o;
}

// URLREMOTE.DAT; its credentials are used only when the file is readable by its owner alone.
remote::RemoteAddress configuredAddress() {
    // Without the file the address is value-initialised, so without --url, connect stops at the
    // empty URL.
    auto path = common::findConfigurationFile(common::programDirectory(), "URLREMOTE.DAT");
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    remote::RemoteAddress address = remote::parseRemoteAddressFile(text.str());
    struct stat info {};
    // 077 masks the group and other permission bits. If any of them is set, or stat fails, the
    // stored password is dropped and later asked for instead.
    if (::stat(path->c_str(), &info) != 0 || (info.st_mode & 077) != 0) address.password.reset();
    // A relative CA file is taken from the configuration file's folder; an absolute one replaces
    // the whole path through operator/.
    if (!address.caFile.empty()) address.caFile = path->parent_path() / address.caFile;
    return address;
}

// A logged-in client with the unpacked catalogue, or nothing after the message.
struct Connected {
    remote::ServiceClient client;
    catalog::CatalogueLists lists;
};

std::optional<Connected> connect(const RemoteOptions& o, CliInteraction& ui) {
    remote::RemoteAddress configured = configuredAddress();
    // --url takes precedence over the configured URL.
    std::string url = o.url.value_or(configured.url);
    if (url.empty()) {
        ui.showMessage("Endereço do servidor remoto não configurado (URLREMOTE.DAT ou --url)");
        return std::nullopt;
    }
    std::string user;
    // The user comes from --user, then the file's user, then the current user code; if all three
    // are missing, user stays empty.
    if (o.user) {
        user = *o.user;
    } else if (configured.user) {
        user = *configured.user;
    } else if (auto code = common::currentUserCode()) {
        user = *code;
    }
    std::string password;
    // VELLUMARK_PASSWORD takes precedence over both the stored password and the prompt.
    if (const char* env = std::getenv("VELLUMARK_PASSWORD")) {
        password = env;
    } else if (configured.password && !o.user) {
        password = *configured.password;
    } else {
        password = remote::readPassword("Senha: ");
    }
    remote::TransportSettings settings;
    // --ca-file, when given, takes precedence over the configured CA file.
    settings.caFile = o.caFile.empty() ? configured.caFile : o.caFile;
    auto client = remote::ServiceClient::connect(url, settings);
    if (!client) {
        ui.showMessage(client.error().message);
        return std::nullopt;
    }
    auto login = client->LogIn(user, password);
    if (!login) {
        ui.showMessage(login.error().message);
        return std::nullopt;
    }
    // A successful call that returns ConnectionID 0 is a refused login. The server's text is shown
    // only when it holds more than blanks and line breaks.
    if (login->ConnectionID == 0) {
        ui.showMessage(remote::kLoginFailed);
        if (login->text.find_first_not_of(" \r\n") != std::string::npos)
            ui.showMessage(login->text);
        return std::nullopt;
    }
    // After a login is accepted, its text carries the catalogue that is unpacked here for tree,
    // runs and login.
    auto lists = remote::readRemoteCatalogue(login->text);
    if (!lists) {
        ui.showMessage(lists.error().message);
        return std::nullopt;
    }
    return Connected{std::move(*client), std::move(*lists)};
}

// Each nesting level adds one tab, so depth shows as indentation.
void printTree(const std::vector<catalog::TreeNode>& nodes, const std::string& indent) {
    for (const catalog::TreeNode& node : nodes) {
        std::cout << indent << node.text << '\n';
        printTree(node.children, indent + '\t');
    }
}

std::string withoutLeadingBlanks(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The report must match CODREL exactly. A group node matches when its text equals GROUP with
// leading blanks ignored on both sides, or when its group code equals GROUP, so "7" matches a node
// whose groupCode is 7 whatever its text.
int runs(Connected& c, const std::string& codRel, const std::string& group, CliInteraction& ui) {
    std::vector<catalog::TreeNode> tree = catalog::buildAssistedOpenTree(c.lists, false);
    for (const catalog::TreeNode& report : tree) {
        if (report.text != codRel) continue;
        for (const catalog::TreeNode& node : report.children) {
            if (node.kind != catalog::TreeNode::Kind::kGroup ||
                (withoutLeadingBlanks(node.text) != withoutLeadingBlanks(group) &&
                 std::to_string(node.groupCode) != group)) {
                continue;
            }
            auto folder = remote::remoteCatalogueFolder(c.lists, report, node);
            // When no folder is found for the node, an empty folder string is sent.
            auto listed = c.client.GetRelatorio(codRel, folder.value_or(""));
            if (!listed) {
                ui.showMessage(listed.error().message);
                return kExitFailure;
            }
            // If either list is empty, that counts as nothing found, and the command still
            // succeeds.
            if (listed->displayed.empty() || listed->paths.empty()) {
                ui.showNotice("Nenhum relatório encontrado...");
                return kExitSuccess;
            }
            // Each line as the assistant shows it, then the path open, page and query take.
            for (std::size_t n = 0; n < listed->displayed.size(); ++n) {
                // paths may be shorter than displayed, and a missing path prints as empty text.
                // The first 20 characters of each path are dropped, so a path of 20 characters or
                // fewer also prints empty.
                const std::string* path = n < listed->paths.size() ? &listed->paths[n] : nullptr;
                std::cout << listed->displayed[n] << '\t'
                          << (path && path->size() > 20 ? path->substr(20) : std::string()) << '\n';
            }
            return kExitSuccess;
        }
    }
    // The message is reached both when CODREL is not a top node and when no group under it
    // matches.
    ui.showMessage("Grupo " + group + " do relatório " + codRel + " não está na árvore");
    return kExitFailure;
}

// AbreRelatorio with its status message; the opened report or nothing.
std::optional<remote::OpenedReport> open(Connected& c, const std::string& path,
                                         const std::string& user, CliInteraction& ui) {
    auto opened = c.client.AbreRelatorio(path);
    if (!opened) {
        ui.showMessage(opened.error().message);
        return std::nullopt;
    }
    // Any status other than kOpened fails. A message is shown only when statusMessage has one for
    // that status.
    if (opened->first != remote::kOpened) {
        if (auto message = remote::statusMessage(opened->first, user, remote::serverFileName(path)))
            ui.showMessage(*message);
        return std::nullopt;
    }
    return opened->second;
}

// The easy query of a saved query file, run by the server on the opened report; the dates of
// date fields are sent as the service reads them. Hits as the local query prints them.
int query(Connected& c, const std::string& path, const std::string& queryFile,
          const search::DateFormat& dates, const std::string& user, CliInteraction& ui) {
    // The query file is read before the report is opened, so an unreadable file costs no server
    // call.
    auto saved = search::readQueryFile(common::pathFromOutside(queryFile));
    if (!saved) {
        ui.showMessage(saved.error().message);
        return kExitFailure;
    }
    auto opened = open(c, path, user, ui);
    if (!opened) return kExitFailure;
    // The field list from the open reply is what the query's dates are converted against.
    auto fields = remote::readFieldList(opened->StrCampos);
    if (!fields) {
        ui.showMessage(fields.error().message);
        return kExitFailure;
    }
    auto sent = remote::withServiceDates(*saved, *fields, dates);
    if (!sent) {
        ui.showMessage(sent.error().message);
        return kExitFailure;
    }
    // If the operating-system user name cannot be read, an empty name is sent.
    auto osUser = common::currentUserName();
    auto hits = c.client.ExecutaNovaQueryFacil(
        remote::queryGridRows(*sent), path, osUser.ok() ? osUser.value() : std::string(),
        search::evaluationExpression(sent->connectorExpression()));
    if (!hits) {
        ui.showMessage(hits.error().message);
        return kExitFailure;
    }
    // The outer result reports the call itself; an empty inner value means the server offers no
    // such query.
    if (!*hits) {
        ui.showMessage(remote::kNoQuerySupport);
        return kExitFailure;
    }
    // No hits counts as failure here, unlike an empty listing in runs.
    if ((*hits)->empty()) {
        ui.showMessage("Nada encontrado.");
        return kExitFailure;
    }
    for (const remote::RemoteHit& hit : **hits) {
        std::cout << hit.Campo << '\t' << hit.Pagina << '\t' << hit.Relativo << '\t' << hit.Linha
                  << '\n';
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace

int runRemote(const Arguments& args) {
    const RemoteOptions options = parseRemoteOptions(args);
    const std::string& action = options.operands[0];
    CliInteraction ui;
    const search::DateFormat dates = dateFormatForCommand(options.dateFormat);
    auto connected = connect(options, ui);
    if (!connected) return kExitFailure;
    auto owner = common::currentUserCode();
    // This user is used only in status messages, as --user or else the current user code; it can
    // differ from the login user taken from the configuration file.
    const std::string user = options.user.value_or(owner.ok() ? owner.value() : std::string());
    if (action == "login") {
        std::cout << "reports: " << connected->lists.reports.size() << '\n';
        return kExitSuccess;
    }
    if (action == "tree") {
        printTree(catalog::buildAssistedOpenTree(connected->lists, false), "");
        return kExitSuccess;
    }
    // runs works on CODREL and GROUP directly. Every other action first resolves its PATH operand
    // to a run path through the server.
    if (action == "runs") return runs(*connected, options.operands[1], options.operands[2], ui);
    auto resolved = remote::serverRunPath(connected->client, options.operands[1]);
    if (!resolved) {
        ui.showMessage(resolved.error().message);
        return kExitFailure;
    }
    const std::string& path = *resolved;
    // query opens the report itself, inside query.
    if (action == "query") return query(*connected, path, options.operands[2], dates, user, ui);

    auto opened = open(*connected, path, user, ui);
    if (!opened) return kExitFailure;
    auto source = remote::RemotePageSource::create(
        *opened, [&](std::int32_t page) { return connected->client.GetPagina(path, page); });
    if (!source) {
        ui.showMessage(source.error().message);
        return kExitFailure;
    }
    const store::PageSource& pages = **source;
    if (action == "open") {
        const store::ReportFlags& flags = pages.flags();
        std::cout << "pages: " << pages.pageCount() << '\n'
                  << "index: " << (flags.pagina64 ? 64 : 32) << '\n'
                  << "carriage-control: " << (flags.report133CC ? "yes" : "no") << '\n'
                  << "blank-compression: " << (flags.comprimeBrancos ? "yes" : "no") << '\n';
        const store::DefChave& fields = pages.defChave();
        // Field rows are numbered from 1 through fieldCount inclusive.
        for (std::size_t row = 1; row <= fields.fieldCount(); ++row) {
            std::cout << "field: "
                      << common::cp1252ToUtf8(fields.cell(row, store::DefChave::kColumnName))
                      << '\t'
                      << common::cp1252ToUtf8(fields.cell(row, store::DefChave::kColumnType))
                      << '\t' << fields.cell(row, store::DefChave::kColumnColumn) << '\t'
                      << fields.cell(row, store::DefChave::kColumnWidth) << '\n';
        }
        return kExitSuccess;
    }
    // page PATH N
    const std::int32_t page = *pageNumber(options.operands[2]);
    auto session = startSessionForCommand(ui);
    if (!session) return kExitFailure;
    // The service checked the user and masks what it sends.
    auto checked = catalog::openCheckedReport(
        catalog::AccessGrant::checkedByService(),
        catalog::ReportSource::remote(path, std::move(*source)), *session, ui);
    if (!checked) {
        ui.showMessage(checked.error().message);
        return kExitFailure;
    }
    store::ReportDocument& document = checked->document;
    // The page bound can only be checked now, because the page count is known only after the
    // report is opened.
    if (!pageIsInReport(page, document.Paginas(), ui)) return kExitFailure;
    if (auto read = document.GetPaginaDoRel(page, false); !read) {
        ui.showMessage(read.error().message);
        return kExitFailure;
    }
    // The page text is converted from CP1252 to UTF-8 for the terminal.
    std::cout << common::cp1252ToUtf8(document.PaginaAcertada()) << std::flush;
    return kExitSuccess;
}

}  // namespace vellumark::cli
