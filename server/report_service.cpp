/*
 * Answers the SOAP operations of the report service: handle picks a method by operation name, and
 * each method records the user and a status in CallOutcome for the log line. logIn passes the
 * throttle, the password check and a catalogue load before the connection table issues an id, and
 * later calls present that id with the user and password again. authorised and access require a
 * live connection, a path inside the canonical archive root and an allowing access check; grants
 * are kept per connection and path. Open file sets come from a shared cache of 64.
 */
#include "server/report_service.h"

#include <algorithm>
#include <chrono>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open.h"
#include "core/catalog/catalogue_loader.h"
#include "core/common/cp1252.h"
#include "core/common/packed_text.h"
#include "core/common/paths.h"
#include "core/common/text_routines.h"
#include "core/common/zlib_stream.h"
#include "core/remote/masked_page.h"
#include "core/remote/packed_text.h"
#include "core/remote/remote_catalogue.h"
#include "core/remote/report_opening.h"
#include "core/remote/service_contract.h"
#include "core/store/local_file_set.h"
#include "server/archive_path.h"
#include "server/remote_easy_query.h"
#include "server/server_interaction.h"

namespace vellumark::server {
namespace {

namespace fs = std::filesystem;
using common::ErrorCode;
using common::makeError;

constexpr const char* kProgramName = "vellumark-server";
constexpr const char* kNoCredentials =
    "O cabeçalho Credenciais (usuário, senha e número da conexão do login) está ausente ou "
    "sem usuário";

// An answer to the same operation with no values yet; each handler fills in its own.
remote::SoapMessage reply(const remote::SoapMessage& call) {
    remote::SoapMessage out;
    out.operation = call.operation;
    return out;
}

// insert_or_assign lets a later set replace an earlier one, as abreRelatorio does with the fields
// it first sets to "0".
void set(remote::SoapMessage& m, std::string_view name, std::string value) {
    m.values.insert_or_assign(std::string(name), std::move(value));
}

// The AbreRelatorio status of a file set that does not open.
std::int32_t openFailureStatus(const common::Error& error) {
    // Decided by the message text first and by the error code last: "Arquivo Vazio" gives
    // kEmptyReport, and a page-index message containing "aberto 1" gives kPageIndexFirstKind while
    // any other gives the second kind, so the order of these tests decides the code.
    const std::string& m = error.message;
    if (m.find("Arquivo Vazio") != std::string::npos) return remote::kEmptyReport;
    if (m.starts_with("Índice de página")) {
        return m.find("aberto 1") != std::string::npos ? remote::kPageIndexFirstKind
                                                       : remote::kPageIndexSecondKind;
    }
    if (m.starts_with("Relatório não pode ser aberto")) return remote::kIoFailure;
    return error.code == ErrorCode::kIo ? remote::kIoFailure : remote::kInvalidDefinition;
}

// Keeps what follows the last '/' or '\', so "A\B/rel.dat" gives "rel.dat", and a path with
// neither separator comes back whole; refusal messages name only the file.
std::string fileNameOf(const std::string& path) {
    auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// One refusal for a path that is missing, outside the archive, forbidden or no report at all,
// so that refusals never map the archive.
common::Error notAuthorised(const std::string& userCode, const std::string& path,
                            CallOutcome& outcome) {
    // The message carries only the user code and the file name, whatever the cause.
    outcome.status = "refused";
    return makeError(ErrorCode::kRefused,
                     *remote::statusMessage(remote::kNotAuthorised, userCode, fileNameOf(path)));
}

}  // namespace

// hashChecks_ is declared before connections_, so it is built first and can be handed to the
// connection table; canonical throws if the root cannot be resolved.
ReportService::ReportService(const fs::path& archiveRoot, GuardedCatalogue& catalogue,
                             const UsersFile& users, ServiceSettings settings)
    : root_(fs::canonical(archiveRoot)),
      catalogue_(catalogue),
      users_(users),
      hashChecks_(settings.maxHashChecks),
      connections_(catalogue, users, hashChecks_, settings.lifetimes, std::move(settings.clock)),
      throttleClock_(std::move(settings.throttleClock)) {}

common::Result<remote::SoapMessage> ReportService::handle(const remote::SoapMessage& call,
                                                          const std::string& peer,
                                                          CallOutcome& outcome) {
    const std::string_view name = call.operation->name;
    outcome.status = "ok";
    if (name == "LogIn") return logIn(call, peer, outcome);
    if (name == "GetRelatorio") return getRelatorio(call, outcome);
    if (name == "GetPagina") return getPagina(call, outcome);
    if (name == "AbreRelatorio") return abreRelatorio(call, outcome);
    if (name == "ExecutaNovaQueryFacil") return executaNovaQueryFacil(call, outcome);
    // ExecutaQueryFacil: SQL from a client is never run.
    remote::SoapMessage out = reply(call);
    set(out, remote::kResultName, "");
    return out;
}

common::Result<remote::SoapMessage> ReportService::logIn(const remote::SoapMessage& call,
                                                         const std::string& peer,
                                                         CallOutcome& outcome) {
    // Upper-cased once, so "abc" and "ABC" count as one user for the throttle, the password check
    // and the connection.
    const std::string userCode = common::upperCaseAscii(call.text("Usuario"));
    const std::string& password = call.text("Senha");
    outcome.user = userCode;
    remote::SoapMessage out = reply(call);
    // A refused login is a normal answer, not a fault: ConnectionID "0" and the reason packed as
    // Windows-1252 text.
    auto refuse = [&](const std::string& why) {
        outcome.status = "refused";
        set(out, "ConnectionID", "0");
        set(out, remote::kResultName, remote::packText(common::utf8ToCp1252(why)));
        return out;
    };
    // A throttled attempt is answered at once: waiting here would hold a worker for the
    // attacker.
    if (auto wait = throttle_.admit(userCode, peer, throttleClock_());
        wait > LoginThrottle::Clock::duration::zero()) {
        // No password is checked on this path, so a throttled attempt spends no hash check and is
        // not passed to finished.
        outcome.status = "throttled";
        return makeError(ErrorCode::kRefused, LoginThrottle::waitMessage(wait));
    }
    const bool verified = users_.verify(userCode, password, hashChecks_);
    // The result is recorded for the user and the peer address before any refusal.
    throttle_.finished(userCode, peer, verified, throttleClock_());
    if (!verified) return refuse(kLoginRefused);

    catalog::CatalogueLists lists;
    // Loaded before any connection exists, so a catalogue that does not open or that reports a
    // message leaves no connection behind and answers kCatalogueUnreachable.
    bool loaded = catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        ServerInteraction ui;
        if (!dbs.catalogue().open()) return false;
        catalog::CatalogueLoad load = catalog::loadCatalogueLists(dbs, ui, userCode);
        lists = std::move(load.lists);
        return load.usable && !load.message;
    });
    if (!loaded) return refuse(catalog::kCatalogueUnreachable);
    // Issued last; its error message is sent to the client as the refusal reason.
    auto id = connections_.open(userCode, password);
    if (!id) return refuse(id.error().message);
    set(out, "ConnectionID", std::to_string(*id));
    set(out, remote::kResultName,
        remote::packText(common::utf8ToCp1252(remote::writeRemoteCatalogue(lists))));
    return out;
}

std::optional<catalog::AccessGrant> ReportService::access(std::int32_t id,
                                                          const std::string& userCode,
                                                          const fs::path& report, bool fresh) {
    // A grant kept for this connection and path string is reused unless a fresh check is asked
    // for.
    if (!fresh) {
        if (auto known = connections_.grant(id, report.string())) return known;
    }
    std::optional<catalog::AccessGrant> granted =
        catalogue_.with([&](catalog::DatabaseConnections& dbs) {
            ServerInteraction ui;
            catalog::AccessControl check(dbs, ui, userCode, kProgramName);
            std::optional<catalog::AccessGrant> g;
            if (catalog::AccessGrant checked = check.check(report); checked.allowed) {
                g = std::move(checked);
            }
            return g;
        });
    // Stored even when nullopt, so a refusal is also remembered for later non-fresh calls on this
    // connection.
    connections_.setGrant(id, report.string(), granted);
    return granted;
}

common::Result<remote::SoapMessage> ReportService::getRelatorio(const remote::SoapMessage& call,
                                                                CallOutcome& outcome) {
    const std::string userCode = common::upperCaseAscii(call.text("Usuario"));
    outcome.user = userCode;
    if (!connections_.live(static_cast<std::int32_t>(call.number("ConnectionID")), userCode,
                           call.text("Senha"))) {
        outcome.status = "refused";
        return makeError(ErrorCode::kRefused, "Conexão remota inválida para o usuário " + userCode);
    }
    // The catalogue folder: names separated by "\", each one a plain folder name.
    fs::path folder = root_;
    // Walks FullPaths one name at a time from the root: "VENDAS\REL01" gives root/VENDAS/REL01
    // with lastName "REL01"; the first unsafe name stops the walk and clears safe.
    bool safe = true;
    const std::string& folderText = call.text("FullPaths");
    std::size_t start = 0;
    std::string lastName;
    while (safe && start < folderText.size()) {
        std::size_t end = folderText.find('\\', start);
        if (end == std::string::npos) end = folderText.size();
        std::string name = folderText.substr(start, end - start);
        start = end + 1;
        lastName = name;
        if (!catalog::isSafeFolderName(name)) {
            safe = false;
            break;
        }
        // An entry differing only in case is used as found; otherwise the name is joined as given.
        auto found = common::findFileIgnoringCase(folder, name);
        folder = found ? *found : folder / name;
    }
    // As the local assistant does: only the folder of the code asked for, and only when the
    // catalogue names a secured destination for that code.
    const std::vector<std::string> codes = remote::splitLines(call.text("ListaCodRel"));
    // Only the first line of ListaCodRel counts, and it must equal the last folder name exactly,
    // case included: "REL01" passes the example above, "rel01" does not.
    const std::string codRel = codes.empty() ? std::string() : codes.front();
    safe = safe && !codRel.empty() && lastName == codRel;
    remote::SoapMessage out = reply(call);
    catalog::ReportRunListing listing;
    // The catalogue is asked only for a safe path, and a refused or unsecured folder answers an
    // empty listing, just as an empty folder does.
    if (safe && catalogue_.with([&](catalog::DatabaseConnections& dbs) {
            return catalog::hasSecureDestination(dbs, codRel);
        })) {
        listing = catalog::listReportRunsIn(folder);
    }
    auto pack = [](const std::vector<std::string>& lines) {
        return remote::packText(common::utf8ToCp1252(remote::joinLines(lines)));
    };
    set(out, remote::kResultName, pack(listing.displayed));
    set(out, "FullPaths", pack(listing.paths));
    outcome.status = std::to_string(listing.paths.size()) + " runs";
    return out;
}

remote::SoapMessage ReportService::abreRelatorio(const remote::SoapMessage& call,
                                                 CallOutcome& outcome) {
    const std::string userCode = common::upperCaseAscii(call.text("Usuario"));
    outcome.user = userCode;
    remote::SoapMessage out = reply(call);
    // Every answer, refusals included, carries these fields; the success path overwrites them.
    for (const char* name : {"QtdPaginas", "Rel64", "Rel133", "CmprBrncs"}) set(out, name, "0");
    auto status = [&](std::int32_t code) {
        outcome.status = std::to_string(code);
        set(out, remote::kResultName, std::to_string(code));
        return out;
    };
    const auto id = static_cast<std::int32_t>(call.number("ConnectionID"));
    // AbreRelatorio never answers with a fault: each refusal is the status code kNotAuthorised in
    // the result.
    if (!connections_.live(id, userCode, call.text("Senha"))) return status(remote::kNotAuthorised);
    // insideArchive fills in the file's status, which reports_.get uses instead of walking the
    // path again.
    struct stat found {};
    auto report = insideArchive(root_, call.text("FullPath"), &found);
    if (!report) return status(remote::kNotAuthorised);
    // The access check comes first, so a refused user learns nothing about the file. It runs
    // at every open: rights and blocking rules changed since the last one apply from now.
    auto grant = access(id, userCode, *report, true);
    if (!grant) return status(remote::kNotAuthorised);
    // A file set already open is reused while its device, inode, size and modification time match;
    // otherwise the data file is opened again.
    auto fileSet = reports_.get(*report, found);
    if (!fileSet) return status(openFailureStatus(fileSet.error()));

    store::ReportFlags flags = (*fileSet)->flags();
    // With blocking rules the reported flags come from maskedPageFlags, as this user's pages are
    // masked.
    if (grant->hasBlockingRules()) flags = remote::maskedPageFlags(flags);
    set(out, "QtdPaginas", std::to_string((*fileSet)->pageCount()));
    set(out, "StrCampos", common::cp1252ToUtf8(remote::writeFieldList((*fileSet)->defChave())));
    set(out, "Rel64", flags.pagina64 ? "1" : "0");
    set(out, "Rel133", flags.report133CC ? "1" : "0");
    set(out, "CmprBrncs", flags.comprimeBrancos ? "1" : "0");
    return status(remote::kOpened);
}

common::Result<ReportService::Allowed> ReportService::authorised(const remote::SoapMessage& call,
                                                                 const std::string& path,
                                                                 CallOutcome& outcome) {
    const std::string userCode = common::upperCaseAscii(call.text("Usuario"));
    outcome.user = userCode;
    // Each refusal below builds the same fault, so the cause is not revealed.
    auto refused = [&] { return notAuthorised(userCode, path, outcome); };
    const auto id = static_cast<std::int32_t>(call.number("ConnectionID"));
    if (!connections_.live(id, userCode, call.text("Senha"))) return refused();
    struct stat found {};
    auto report = insideArchive(root_, path, &found);
    if (!report) return refused();
    // Not fresh: a grant kept from this connection's AbreRelatorio of the same path is reused
    // without a catalogue query.
    auto grant = access(id, userCode, *report, false);
    if (!grant) return refused();
    return Allowed{std::move(*report), found, std::move(*grant)};
}

common::Result<remote::SoapMessage> ReportService::getPagina(const remote::SoapMessage& call,
                                                             CallOutcome& outcome) {
    const std::string& path = call.text("Relatorio");
    auto allowed = authorised(call, path, outcome);
    if (!allowed) return allowed.error();
    const auto& [report, found, grant] = *allowed;

    // Only a report's data file is a page source (as in the runs listed); anything else that
    // exists answers as a missing file does.
    if (!isReportDataFile(report)) {
        return notAuthorised(outcome.user, path, outcome);
    }
    auto fileSet = reports_.get(report, found);
    // A data file that fails to open is refused the same way, not reported as an I/O fault.
    if (!fileSet) return notAuthorised(outcome.user, path, outcome);
    const auto page = static_cast<std::int32_t>(call.number("PagNum"));
    // Pages are numbered from 1: with 10 pages, 0 and 11 are both rejected.
    if (page < 1 || page > (*fileSet)->pageCount()) {
        return makeError(ErrorCode::kInvalidArgument, "Página " + std::to_string(page) +
                                                          " fora do relatório " + fileNameOf(path));
    }
    std::string stored;
    // stored holds the page zlib-compressed as read; without blocking rules it is sent unchanged.
    if (auto read = (*fileSet)->readCompressedPage(page, stored); !read) return read.error();
    std::string blanked;  // the result text: which columns of the masked page are blanked
    if (grant.hasBlockingRules()) {
        std::string inflated;
        if (auto s = common::inflateZlib(stored, inflated); !s) {
            // A page that cannot be masked is not sent at all.
            return makeError(ErrorCode::kFormat,
                             (*fileSet)->inflateErrorMessage(page, s.error().message));
        }
        // The mask is applied to the inflated page with the file's flags and the user's blocker;
        // the result text lists the columns it blanked.
        auto masked = remote::maskedPageBytes(inflated, (*fileSet)->flags(), grant.blocker, page);
        if (!masked) return masked.error();
        blanked =
            remote::maskedPageBlankedColumns(inflated, *masked, (*fileSet)->flags(), grant.blocker);
        // Compressed again at level 6, so the viewer receives the same zlib form as for an
        // unmasked page.
        stored = common::deflateZlib(*masked, 6);
        outcome.status = "masked";
    }
    remote::SoapMessage out = reply(call);
    // QtdBytes counts hex characters, twice the compressed size: 1000 stored bytes give "2000".
    std::string hex = common::encodeHexBytes(stored);
    set(out, "QtdBytes", std::to_string(hex.size()));
    set(out, "Pagina", std::move(hex));
    set(out, remote::kResultName, std::move(blanked));
    return out;
}

common::Result<remote::SoapMessage> ReportService::executaNovaQueryFacil(
    const remote::SoapMessage& call, CallOutcome& outcome) {
    const std::string& path = call.text("fileName");
    // The operation names no login: without the header there is nobody to refuse by name.
    if (call.text("Usuario").empty()) {
        // Checked before authorised, so a call with no user gets a fault that names no one.
        outcome.status = "refused";
        return makeError(ErrorCode::kRefused, kNoCredentials);
    }
    auto allowed = authorised(call, path, outcome);
    if (!allowed) return allowed.error();
    const auto& [report, found, grant] = *allowed;
    // Unlike getPagina, an open failure here is an I/O fault carrying the open's message.
    auto fileSet = reports_.get(report, found);
    if (!fileSet) return makeError(ErrorCode::kIo, fileSet.error().message);
    // A report without index fields has no easy query: false sends the viewer to its find.
    if ((*fileSet)->defChave().fieldCount() == 0) {
        // Not a fault: the answer echoes mensagem with empty xmlData.
        outcome.status = "no index";
        remote::SoapMessage out = reply(call);
        set(out, remote::kResultName, "false");
        set(out, "mensagem", call.text("mensagem"));
        set(out, "xmlData", "");
        return out;
    }
    // The grid text is converted to Windows-1252 before parsing, and mensagem is both the query
    // pattern and the echoed message.
    auto hits =
        runRemoteEasyQuery(common::utf8ToCp1252(call.text("gridXML")), call.text("mensagem"),
                           report, (*fileSet)->defChave(), grant.blocker);
    if (!hits) {
        outcome.status = "refused";
        // Any query error, an invalid grid or a blocked field, comes back as a refusal fault with
        // the search's message.
        return makeError(ErrorCode::kRefused, hits.error().message);
    }
    std::string packet = remote::writeHitPacket(*hits);
    // Measured before packing: too many hits refuse the whole query instead of sending part of it.
    if (packet.size() > remote::kMaxUnpackedTextBytes) {
        outcome.status = "refused";
        return makeError(ErrorCode::kRefused,
                         "A pesquisa encontrou " + std::to_string(hits->size()) +
                             " ocorrências, mais do que o servidor envia; refine a query");
    }
    remote::SoapMessage out = reply(call);
    set(out, remote::kResultName, "true");
    set(out, "mensagem", call.text("mensagem"));
    set(out, "xmlData", remote::packText(packet));
    outcome.status = std::to_string(hits->size()) + " hits";
    return out;
}

}  // namespace vellumark::server
