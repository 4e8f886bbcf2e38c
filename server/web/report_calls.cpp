// The calls on an open report that go past reading pages: text find, the easy query, export
// and notes. Each one is the core's, run as the report window runs it.
#include <fstream>
#include <iterator>
#include <map>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/report_key.h"
#include "core/common/private_directory.h"
#include "core/common/text_routines.h"
#include "core/export/export_engine.h"
#include "core/export/search_hits.h"
#include "core/render/page_lines.h"
#include "core/search/easy_query.h"
#include "core/search/query_runner.h"
#include "core/search/search_results.h"
#include "server/server_interaction.h"
#include "server/web/json_request.h"
#include "server/web/web_call.h"

namespace vellumark::server::web {

using nlohmann::json;

namespace {

// More hits than this are not listed: the page could not show them and the answer would
// only cost the server.
constexpr std::size_t kMostHitsListed = 100000;
// Notes longer than this many bytes, counted in the UTF-8 text as it arrives, are refused with the
// same 400 as an empty note.
constexpr std::size_t kMostNoteBytes = std::size_t{16} * 1024;

// The first message the core left in ui, or otherwise when it left none, so a failed export
// reports the core's own reason.
std::string firstMessage(const ServerInteraction& ui, const std::string& otherwise) {
    return ui.messages.empty() ? otherwise : ui.messages.front();
}

// One export format the client may name. name is matched against the body's "format", target
// selects the core's exporter, extension names both the work file and the download, and type is
// sent as Content-Type.
struct Format {
    const char* name;
    exporting::ExportTarget target;
    const char* extension;
    const char* type;
};
// exportPages scans this list for an exact match on name, and any other format string is refused
// with a 400.
constexpr Format kFormats[] = {
    {"txt", exporting::ExportTarget::kTextFile, ".txt", "text/plain; charset=windows-1252"},
    {"xlsx", exporting::ExportTarget::kSpreadsheet, ".xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"docx", exporting::ExportTarget::kWord, ".docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"pdf", exporting::ExportTarget::kPdf, ".pdf", "application/pdf"},
};

}  // namespace

// Every route here sits under the handle pattern, so matches[1] is the report handle that reportOf
// reads. All of them need a session, and the POSTs also need the CSRF token that route checks.
void WebApi::attachReportCalls(httplib::Server& server, const std::string& handle) {
    route(server, "GET", handle + "/find", "web.find", &WebApi::find, true);
    route(server, "GET", handle + "/fields", "web.fields", &WebApi::fields, true);
    route(server, "POST", handle + "/query", "web.query", &WebApi::query, true);
    route(server, "POST", handle + "/export", "web.export", &WebApi::exportPages, true);
    route(server, "GET", handle + "/notes", "web.notes", &WebApi::notes, true);
    route(server, "POST", handle + "/notes", "web.note", &WebApi::addNote, true);
}

// Finds the text and answers its page, line counted from 1, column and length. The search state
// lives in report->find across calls: criteriaChanged resets it unless the client sends fresh=0,
// which hands search the state earlier calls left.
void WebApi::find(Call& call) {
    auto report = reportOf(call);
    if (!report) return;
    std::lock_guard lock(report->mutex);
    store::ReportDocument& document = report->report.document;
    search::FindBoxes boxes;
    // The text is converted to code page 1252 before searching, and an empty result is refused
    // before find's state is reset.
    boxes.text = common::utf8ToCp1252(call.req.get_param_value("text"));
    if (boxes.text.empty()) return call.fail(400, "Informe o texto a localizar");
    // from and to reach the core as the client wrote them, and only the parameters present replace
    // the boxes' defaults.
    if (call.req.has_param("from")) boxes.firstPage = call.req.get_param_value("from");
    if (call.req.has_param("to")) boxes.lastPage = call.req.get_param_value("to");
    const bool fresh = call.req.get_param_value("fresh") != "0";
    if (fresh) report->find.criteriaChanged();
    ServerInteraction ui;
    // Pages that cannot hold the text are screened out before they are laid out.
    auto reader = search::documentPageReader(
        document, render::displayLineOptionsFor(document.flags(), report->blocker), 0,
        {boxes.text, false});
    const search::FindOutcome found =
        report->find.search(boxes, fresh, document.Paginas(), nullptr, reader, ui);
    if (found.kind == search::FindOutcome::Kind::kFound) {
        return call.answer(200, json{{"found", true},
                                     {"page", found.page},
                                     {"line", found.lineIndex + 1},
                                     {"col", found.column},
                                     {"length", found.length}});
    }
    // A miss is still a 200: found is false and message carries the core's text for the client to
    // show.
    call.answer(200, json{{"found", false}, {"message", text(found.message)}});
}

// Lists the report's key fields (name and type, skipping row 0 of the definition) together with
// the operators and joins, so the client can build conditions that query accepts.
void WebApi::fields(Call& call) {
    auto report = reportOf(call);
    if (!report) return;
    std::lock_guard lock(report->mutex);
    const store::DefChave& keys = report->report.document.defChave();
    json list = json::array();
    for (std::size_t row = 1; row < keys.rowCount(); ++row) {
        list.push_back(json{{"name", text(keys.cell(row, store::DefChave::kColumnName))},
                            {"type", text(keys.cell(row, store::DefChave::kColumnType))}});
    }
    json operators = json::array();
    for (const search::OperatorEntry& op : search::kOperatorList) {
        operators.push_back(json{{"symbol", op.symbol}, {"caption", op.caption}});
    }
    call.answer(200, json{{"fields", std::move(list)},
                          {"operators", std::move(operators)},
                          {"joins", search::kConnectorList}});
}

// Runs an easy query over the report and keeps its hits on the open report. The body is checked in
// full before the report is looked up or locked.
void WebApi::query(Call& call) {
    auto body = parseJsonObject(call.req.body);
    if (!body) return call.fail(400, body.error().message);
    auto conditions = body->find("conditions");
    // Between one and search::kQueryRows conditions are accepted; a missing, non-array, empty or
    // longer list is refused.
    if (conditions == body->end() || !conditions->is_array() || conditions->empty() ||
        conditions->size() > search::kQueryRows) {
        return call.fail(400, "Informe de 1 a 26 condições");
    }
    search::EasyQuery easy;
    // Condition i fills easy.rows[i]. A member that stringField does not return becomes an empty
    // string, which is left for the core to judge.
    for (std::size_t i = 0; i < conditions->size(); ++i) {
        const json& c = (*conditions)[i];
        if (!c.is_object()) return call.fail(400, "Condição inválida");
        search::QueryRow& row = easy.rows[i];
        row.campo = common::utf8ToCp1252(stringField(c, "field").value_or(""));
        row.operador = common::utf8ToCp1252(stringField(c, "op").value_or(""));
        row.valor = common::utf8ToCp1252(stringField(c, "value").value_or(""));
        row.conector = common::utf8ToCp1252(stringField(c, "join").value_or(""));
    }
    const std::vector<search::QueryRow> rows = easy.conditions();
    if (auto tooLong = search::cellTooLong(rows)) return call.fail(400, *tooLong);

    auto report = reportOf(call);
    if (!report) return;
    std::lock_guard lock(report->mutex);
    // A new private directory holds this call's scratch files, and failing to get one is a 503.
    auto work = common::PrivateDirectory::create();
    if (!work) return call.fail(503, work.error().message);
    search::QueryContext context{report->report.file, &report->report.document.defChave(),
                                 work->path(), search::DateFormat::dayMonthYear(), report->blocker};
    auto hits = search::runQueryExpression(search::evaluationExpression(easy.connectorExpression()),
                                           rows, context);
    if (!hits) return call.fail(400, hits.error().message);
    // Too many hits is an error, not a shortened list. Because report->hits is assigned only
    // below, a failed or oversized query leaves the previous hits in place.
    if (hits->size() > kMostHitsListed) {
        return call.fail(400, "A pesquisa encontrou " + std::to_string(hits->size()) +
                                  " ocorrências, mais do que o servidor envia; refine a query");
    }
    // page marks these kept hits on each page, and the hits and hit-lines export scopes read them.
    report->hits = std::move(*hits);
    std::map<std::int32_t, std::vector<std::int32_t>> pages;
    for (const search::TPesquisa& hit : report->hits) pages[hit.Pagina].push_back(hit.Linha);
    json list = json::array();
    for (auto& [page, lines] : pages) list.push_back(json{{"page", page}, {"lines", lines}});
    call.outcome.status = std::to_string(report->hits.size()) + " hits";
    call.answer(200, json{{"count", report->hits.size()}, {"hits", std::move(list)}});
}

// Exports pages of the report in one of kFormats and sends the file as a download. The format is
// checked before the report is looked up, and pages are checked under the lock because they need
// the page count.
void WebApi::exportPages(Call& call) {
    auto body = parseJsonObject(call.req.body);
    if (!body) return call.fail(400, body.error().message);
    const std::string formatName = stringField(*body, "format").value_or("");
    const std::string scopeName = stringField(*body, "scope").value_or("");
    const Format* format = nullptr;
    for (const Format& f : kFormats)
        if (formatName == f.name) format = &f;
    if (format == nullptr) return call.fail(400, "Formato de exportação desconhecido");

    auto report = reportOf(call);
    if (!report) return;
    std::lock_guard lock(report->mutex);
    store::ReportDocument& document = report->report.document;
    const std::int32_t pages = document.Paginas();
    // pageOf returns the body's number only when it lies in 1..pages and gives the fallback
    // otherwise. With 10 pages, "page": 11 or a missing field gives 0, which every scope below
    // treats as invalid.
    auto pageOf = [&](const char* name, std::int32_t otherwise) {
        auto value = integerField(*body, name);
        return value && *value >= 1 && *value <= pages ? static_cast<std::int32_t>(*value)
                                                       : otherwise;
    };

    exporting::ExportRequest request;
    request.target = format->target;
    request.existingFile = exporting::ExistingFilePolicy::kReplace;
    request.announceEnd = false;
    // hitPages lives in this frame, so the pointer stored in request.scope.hits stays valid
    // through runExport.
    std::optional<exporting::SearchResultHits> hitPages;
    // A single page is a scope whose first and last pages are the same.
    if (scopeName == "page") {
        request.scope.first = request.scope.last = pageOf("page", 0);
        if (request.scope.first == 0) return call.fail(400, "Página fora do relatório");
    } else if (scopeName == "range") {
        request.scope.kind = exporting::ExportScope::Kind::kRange;
        request.scope.first = pageOf("from", 0);
        request.scope.last = pageOf("to", 0);
        // A range must have both ends inside the report and run forwards: from 4 to 2 is refused,
        // while from 3 to 3 is one page.
        if (request.scope.first == 0 || request.scope.last < request.scope.first) {
            return call.fail(400, "Intervalo de páginas inválido");
        }
    } else if (scopeName == "hits" || scopeName == "hit-lines") {
        // The hit pages as the window holds them: the hit list and its search-result file.
        const auto& file = document.workFiles().searchResultFile();
        // The current hits are first written to the document's search-result file, and the number
        // of records written goes with them into SearchResultHits.
        const auto records = search::searchResultRecords(report->hits);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            return call.fail(503, written.error().message);
        }
        hitPages.emplace(report->hits, file, static_cast<std::int64_t>(records.size()));
        request.scope.kind = exporting::ExportScope::Kind::kHits;
        request.scope.hits = &*hitPages;
        // hit-lines sets onlyHitLines, while hits exports the same pages without it.
        request.scope.onlyHitLines = scopeName == "hit-lines";
    } else {
        return call.fail(400, "Escopo de exportação desconhecido");
    }

    ServerInteraction ui;
    // The core checks the scope against the page count before any file is written.
    if (auto checked = exporting::checkExportScope(request, pages); !checked) {
        return call.fail(400, checked.error().message);
    }
    auto work = common::PrivateDirectory::create();
    if (!work) return call.fail(503, work.error().message);
    request.output = work->path() / (std::string("export") + format->extension);
    exporting::ExportContext context(document, ui, work->path());
    context.hasBlockingRules = report->report.grant.hasBlockingRules();
    context.blocker = report->blocker;
    const exporting::ExportResult result = exporting::runExport(context, request);
    // An unfinished export or any page error fails the call. The status depends only on whether
    // the report has blocking rules: 403 marked refused when it has, 422 otherwise.
    if (result.outcome != exporting::ExportOutcome::kFinished || result.pageErrors > 0) {
        const bool refused = context.hasBlockingRules;
        return call.fail(refused ? 403 : 422, firstMessage(ui, "Exportação não concluída"),
                         refused ? "refused" : nullptr);
    }
    // The whole file is read into memory, and a stream that stopped before end of file is answered
    // with a 503.
    std::ifstream in(result.written, std::ios::binary);
    std::string content(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) return call.fail(503, "Exportação não pôde ser lida");
    // The download is named after the report file's stem plus the format's extension, so a report
    // stored as sales.dat downloads as sales.pdf.
    const std::string base = report->report.file.stem().string();
    call.res.set_header("Content-Disposition",
                        "attachment; filename=\"" + base + format->extension + "\"");
    call.res.status = 200;
    call.res.set_content(content, format->type);
}

// Lists the notes the session's user may see on one page. page must be a whole number of at least
// 1, and its upper bound is checked under the lock because it needs the page count.
void WebApi::notes(Call& call) {
    auto report = reportOf(call);
    if (!report) return;
    auto page = parseWholeNumber(call.req.get_param_value("page"), 1, INT32_MAX);
    std::lock_guard lock(report->mutex);
    if (!page || *page > report->report.document.Paginas()) {
        return call.fail(400, "Página fora do relatório");
    }
    const annotations::ReportKey key = annotations::reportKeyOf(report->report.document);
    // A repository tied to the session's user is built inside the catalogue's guard for this call
    // only, and it decides which notes are visible.
    auto rows = service_.catalogue().with([&](catalog::DatabaseConnections& dbs) {
        annotations::AnnotationRepository repository(dbs.catalogue(), call.session.userCode);
        return repository.visibleNotes(key, static_cast<std::int32_t>(*page));
    });
    if (!rows) return call.fail(503, rows.error().message);
    json list = json::array();
    for (const annotations::TextNote& note : *rows) {
        list.push_back(json{{"id", note.id},
                            {"public", note.isPublic()},
                            {"author", note.user},
                            {"text", note.text}});
    }
    call.answer(200, json{{"notes", std::move(list)}});
}

// Adds a note on one page as the session's user and answers 201 with its id. The text is stored as
// sent, without the code page 1252 conversion the other calls apply, and public defaults to false.
void WebApi::addNote(Call& call) {
    auto body = parseJsonObject(call.req.body);
    if (!body) return call.fail(400, body.error().message);
    auto page = integerField(*body, "page");
    auto note = stringField(*body, "text");
    const bool isPublic = boolField(*body, "public").value_or(false);
    if (!note || note->empty() || note->size() > kMostNoteBytes) {
        return call.fail(400, "Informe o texto da nota");
    }
    auto report = reportOf(call);
    if (!report) return;
    std::lock_guard lock(report->mutex);
    // The page is checked under the lock because its bound is the report's page count; a missing
    // page or one outside 1..pages is refused.
    if (!page || *page < 1 || *page > report->report.document.Paginas()) {
        return call.fail(400, "Página fora do relatório");
    }
    // The note's key pairs the report key with the page, the same pair notes looks up by.
    const annotations::PageKey key{annotations::reportKeyOf(report->report.document),
                                   static_cast<std::int32_t>(*page)};
    auto id = service_.catalogue().with([&](catalog::DatabaseConnections& dbs) {
        annotations::AnnotationRepository repository(dbs.catalogue(), call.session.userCode);
        return repository.addNote(key, isPublic, *note);
    });
    if (!id) return call.fail(503, id.error().message);
    call.answer(201, json{{"id", *id}});
}

}  // namespace vellumark::server::web
