#include "server/remote_easy_query.h"

#include <algorithm>

#include "core/common/private_directory.h"
#include "core/remote/query_grid_text.h"
#include "core/search/query_runner.h"

namespace vellumark::server {
namespace {

using common::ErrorCode;
using common::makeError;

// 26 letters, 25 connectors and a pair of parentheses: anything longer would only make the
// server scan the same tables again and again.
constexpr std::size_t kMaxPatternLength = 2 * search::kQueryRows + 1;

}  // namespace

common::Result<std::vector<remote::RemoteHit>> runRemoteEasyQuery(
    std::string_view gridText, std::string_view pattern, const std::filesystem::path& report,
    const store::DefChave& defChave, render::FieldBlocker blocker) {
    auto grid = remote::readQueryGridText(gridText);
    if (!grid) return makeError(ErrorCode::kFormat, "Texto da query fácil inválido");
    auto rows = remote::queryRowsFromGrid(*grid);
    if (!rows) return rows.error();

    std::string expression(search::trimBlanks(pattern));
    if (expression.empty()) {
        search::EasyQuery query;
        std::copy(rows->begin(), rows->end(), query.rows.begin());
        expression = search::evaluationExpression(query.connectorExpression());
    }
    if (expression.size() > kMaxPatternLength) {
        return makeError(ErrorCode::kFormat,
                         "Conectores da query inválidos, verifique a coluna Conector");
    }
    // Each query gets its own folder: evaluation files are numbered per folder, and several
    // queries run at once.
    auto work = common::PrivateDirectory::create();
    if (!work) return work.error();
    search::QueryContext context{report, &defChave, work->path(),
                                 search::DateFormat::dayMonthYear(), std::move(blocker)};
    auto hits = search::runQueryExpression(expression, *rows, context);
    if (!hits) return hits.error();
    std::vector<remote::RemoteHit> out;
    out.reserve(hits->size());
    for (const search::TPesquisa& hit : *hits) {
        out.push_back({static_cast<char>(hit.Campo), hit.Pagina, hit.Relativo, hit.Linha});
    }
    return out;
}

}  // namespace vellumark::server
