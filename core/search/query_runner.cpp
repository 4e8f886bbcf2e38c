/*
 * Evaluates an easy query by turning each lettered condition into a page-ordered file of hits and
 * combining those files pairwise with AND or OR. The connector expression is walked twice: prepare
 * checks every letter, operator and field first, then runQueryExpression evaluates it with a stack
 * of letters and evaluation-file numbers. A table is scanned only when an operator or the final
 * pop needs its letter; sorted runs and partial results live as numbered files in the work folder.
 * PendingFiles and StackCleanup remove files left behind when a step fails, and only the final
 * file is read into memory.
 */
#include "core/search/query_runner.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/common/pilha.h"
#include "core/render/display_lines.h"
#include "core/search/condition.h"
#include "core/search/evaluation_file.h"
#include "core/search/index_table.h"
#include "core/store/report_document.h"

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;
using std::filesystem::path;

// Hits of one condition sorted in memory before they go to a run file: 4 MiB.
constexpr std::size_t kSortChunkHits = std::size_t{256} * 1024;

struct PreparedCondition {
    char16_t letter;
    Condition condition;
    IndexTable table;
};

// An unreadable cell gives 0, which fieldColumnsBlocked treats as not blocked.
int cellNumberOr(const store::DefChave& defChave, std::size_t row, std::size_t column) {
    auto n = readNumber(defChave.cell(row, column));
    return n ? static_cast<int>(*n) : 0;
}

// The blocker is probed rather than read, since it is all core is given: a line of marks is
// masked on every line a page can have, because carriage control makes the display line of
// a report line differ from page to page.
bool fieldColumnsBlocked(const render::FieldBlocker& blocker, int column, int width) {
    // With no blocker, or a column or width outside 1..65536, the field counts as unblocked; the
    // bound also caps the probe's length.
    if (!blocker || column < 1 || width < 1 || column > 65536 || width > 65536) return false;
    const auto first = static_cast<std::size_t>(column - 1);
    // The probe is 'X' up to the field's last column. For column 5 and width 3 it is 7 marks, and
    // indexes 4 to 6 are checked.
    const std::string probe(first + static_cast<std::size_t>(width), 'X');
    for (int line = 1; line <= render::kMaxDisplayLines; ++line) {
        std::string masked = blocker(probe, line);
        for (std::size_t i = first; i < probe.size(); ++i) {
            // A mask that shortens the line, or changes any checked mark on any line, counts as
            // blocking.
            if (i >= masked.size() || masked[i] != 'X') return true;
        }
    }
    return false;
}

common::Error badConnectors() {
    return makeError(ErrorCode::kInvalidArgument,
                     "Conectores da query inválidos, verifique a coluna Conector");
}

// Depth counts operands still on the stack: a letter adds one and an operator takes two and gives
// one. An operator with fewer than two fails, and more than one left at the end fails. "AB*" ends
// at 1. "AB" ends at 2 and is refused. "()" ends at 0 with nothing prepared.
common::Result<std::map<char, PreparedCondition>> prepare(std::string_view expression,
                                                          const std::vector<QueryRow>& rows,
                                                          const QueryContext& context) {
    std::map<char, PreparedCondition> prepared;
    int depth = 0;
    for (char c : expression) {
        if (c >= 'A' && c <= 'Z') {
            ++depth;
            auto index = static_cast<std::size_t>(c - 'A');
            if (index >= rows.size()) return badConnectors();
            // A letter used twice is prepared once but still counts toward depth.
            if (prepared.contains(c)) continue;
            const QueryRow& row = rows[index];
            std::size_t field = indexFieldRow(*context.defChave, row.campo);
            if (field == 0) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "O campo " + row.campo + " não é campo de índice deste relatório");
            }
            const store::DefChave& def = *context.defChave;
            if (fieldColumnsBlocked(context.blocker,
                                    cellNumberOr(def, field, store::DefChave::kColumnColumn),
                                    cellNumberOr(def, field, store::DefChave::kColumnWidth))) {
                return makeError(ErrorCode::kRefused,
                                 "O campo " + row.campo +
                                     " está bloqueado para este usuário; a pesquisa por ele não "
                                     "é permitida");
            }
            auto condition = Condition::compile(row, def.cell(field, store::DefChave::kColumnType),
                                                context.dates);
            if (!condition) return condition.error();
            auto table = IndexTable::open(context.dataFile, row.campo);
            if (!table) return table.error();
            // Only validated conditions are stored, and every letter of the expression has an
            // entry here before runQueryExpression looks one up with at.
            prepared.emplace(c, PreparedCondition{static_cast<char16_t>(c), std::move(*condition),
                                                  std::move(*table)});
        } else if (c == '*' || c == '-') {
            if (depth < 2) return badConnectors();
            --depth;
        } else if (c != '(' && c != ')') {
            return badConnectors();
        }
    }
    if (depth > 1) return badConnectors();
    return prepared;
}

// Writes in order and stops at the first failed write, returning its error.
common::Status writeAll(EvaluationFileWriter& out, const std::vector<TPesquisa>& hits) {
    for (const TPesquisa& hit : hits) {
        if (auto written = out.write(hit); !written) return written;
    }
    return common::Ok{};
}

// Evaluation files made but not yet handed to a reader; removed if the evaluation fails.
struct PendingFiles {
    std::vector<path> paths;
    PendingFiles() = default;
    // Copying is deleted so that exactly one owner removes the listed files.
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    ~PendingFiles() {
        for (const path& p : paths) {
            std::error_code ignored;
            std::filesystem::remove(p, ignored);
        }
    }
};

// Page-ordered runs into one page-ordered file; on equal keys the earlier run first, so the
// table's own order among equal keys is kept. Every run is opened (and so removed) before
// the output takes a name, which may be one of theirs.
common::Result<path> mergeRuns(PendingFiles& runs, const path& workDirectory) {
    std::vector<EvaluationFileReader> readers;
    std::vector<TPesquisa> heads(runs.paths.size());
    for (const path& run : runs.paths) {
        auto reader = EvaluationFileReader::open(run);
        if (!reader) return reader.error();
        readers.push_back(std::move(*reader));
    }
    // Paths stay listed until every run is open, so a failed open leaves the remaining runs to the
    // destructor; once all are open they are no longer its to remove.
    runs.paths.clear();
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (auto read = readers[i].read(heads[i]); !read) return read.error();
    }
    auto out = EvaluationFileWriter::create(workDirectory);
    if (!out) return out.error();
    for (;;) {
        std::optional<std::size_t> best;
        // Picks the smallest head, with kNoHitPage marking a finished run. The comparison is
        // strict, so on equal keys the lowest index wins: heads on pages 3, 2, 2 give run 1.
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (heads[i].Pagina == kNoHitPage) continue;
            if (!best || hitBefore(heads[i], heads[*best])) best = i;
        }
        if (!best) break;
        if (auto written = out->write(heads[*best]); !written) return written.error();
        // Only the run just written advances; the loop ends when every head is exhausted.
        if (auto read = readers[*best].read(heads[*best]); !read) return read.error();
    }
    return out->finish();
}

// The condition's hits in page, then RELATIVO order. A table already in that order (as the
// archiver writes it) streams straight to the file; otherwise sorted chunks are merged.
common::Result<path> scanCondition(PreparedCondition& prepared, const path& workDirectory) {
    auto direct = EvaluationFileWriter::create(workDirectory);
    if (!direct) return direct.error();
    // Hits stream to this writer while they arrive in order; it is dropped at the first hit that
    // comes before the previous one.
    std::optional<EvaluationFileWriter> out(std::move(*direct));
    PendingFiles runs;
    std::vector<TPesquisa> chunk;
    auto flushChunk = [&]() -> common::Status {
        std::stable_sort(chunk.begin(), chunk.end(), hitBefore);
        auto run = EvaluationFileWriter::create(workDirectory);
        if (!run) return run.error();
        if (auto written = writeAll(*run, chunk); !written) return written;
        auto finished = run->finish();
        if (!finished) return finished.error();
        runs.paths.push_back(*finished);
        chunk.clear();
        return common::Ok{};
    };

    const char cellType = prepared.table.valueType();
    IndexTableRow row;
    std::optional<TPesquisa> last;
    for (int i = 0; i < prepared.table.rowCount(); ++i) {
        if (auto read = prepared.table.readRow(i, row); !read) return read.error();
        if (row.deleted || !prepared.condition.matches(row.value, cellType)) continue;
        // The hit carries the condition's letter with the row's page, RELATIVO and line.
        TPesquisa hit{prepared.letter, row.page, row.relativo, row.linha};
        if (out) {
            // An equal key keeps streaming, since hitBefore is false for it.
            if (!last || !hitBefore(hit, *last)) {
                if (auto written = out->write(hit); !written) return written.error();
                last = hit;
                continue;
            }
            // The in-order prefix becomes the first run, so in mergeRuns its hits precede later
            // runs on equal keys. For pages 1, 2, 2, 1, the first three form that run and the last
            // 1 starts the chunk.
            auto finished = out->finish();
            if (!finished) return finished.error();
            runs.paths.push_back(*finished);
            out.reset();
        }
        chunk.push_back(hit);
        // A full chunk is stable-sorted and written as a run, so memory stays bounded at
        // kSortChunkHits hits.
        if (chunk.size() == kSortChunkHits) {
            if (auto flushed = flushChunk(); !flushed) return flushed.error();
        }
    }
    // The writer survives only if the whole table was in order, including a table with no hits,
    // which gives an empty file.
    if (out) return out->finish();
    if (!chunk.empty()) {
        if (auto flushed = flushChunk(); !flushed) return flushed.error();
    }
    return mergeRuns(runs, workDirectory);
}

// AND: pages present on both sides, all left hits of the page and then all right hits.
// OR: everything, by page, the left hit first on equal pages.
common::Result<path> combine(bool conjunction, const path& leftFile, const path& rightFile,
                             const path& workDirectory) {
    PendingFiles pending;
    // The right file is listed while the left one opens, so a failed left open still removes it;
    // after that success it is unlisted.
    pending.paths = {rightFile};
    auto left = EvaluationFileReader::open(leftFile);
    if (!left) return left.error();
    pending.paths.clear();
    auto right = EvaluationFileReader::open(rightFile);
    if (!right) return right.error();
    auto out = EvaluationFileWriter::create(workDirectory);
    if (!out) return out.error();
    TPesquisa l, r;
    common::Status status = left->read(l);
    if (status) status = right->read(r);
    // The status sticks at its first error, which stops every loop. The hit is written only when
    // keep is true, and the reader then moves on either way.
    auto take = [&](EvaluationFileReader& from, TPesquisa& hit, bool keep) {
        if (status && keep) status = out->write(hit);
        if (status) status = from.read(hit);
    };
    // For left pages 2, 2, 5 and right pages 2, 4: AND writes L2, L2, R2 and drops R4 and L5. OR
    // writes L2, R2, L2, R4, then drains L5.
    while (status && l.Pagina != kNoHitPage && r.Pagina != kNoHitPage) {
        if (l.Pagina < r.Pagina) {
            take(*left, l, !conjunction);
        } else if (r.Pagina < l.Pagina) {
            take(*right, r, !conjunction);
        } else if (!conjunction) {
            take(*left, l, true);
            take(*right, r, true);
        } else {
            // The page is saved first because taking left hits overwrites l; the right side's hits
            // on the same page are written after all the left's.
            const std::int32_t page = l.Pagina;
            while (status && l.Pagina == page) take(*left, l, true);
            while (status && r.Pagina == page) take(*right, r, true);
        }
    }
    while (!conjunction && status && l.Pagina != kNoHitPage) take(*left, l, true);
    while (!conjunction && status && r.Pagina != kNoHitPage) take(*right, r, true);
    if (!status) return status.error();
    return out->finish();
}

// The stack holds text: a condition's letter, or an evaluation file's number in decimal.
std::string stackText(const common::PilhaValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    // A value that is not a string gives empty text, which operandFile refuses as bad connectors.
    return text != nullptr ? *text : std::string();
}

bool isLetter(const std::string& text) {
    return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

path evaluationFilePath(const path& workDirectory, std::int64_t number) {
    return workDirectory / (std::to_string(number) + ".Vellumark");
}

std::int64_t evaluationFileNumber(const path& file) {
    // Reverses evaluationFilePath: "12.Vellumark" gives 12, the number that is pushed on the
    // stack.
    return std::stoll(file.stem().string());
}

// A letter's hits go to a file of their own; a number names an evaluation file already made.
common::Result<path> operandFile(const common::PilhaValue& operand,
                                 std::map<char, PreparedCondition>& prepared,
                                 const path& workDirectory) {
    const std::string text = stackText(operand);
    if (text.empty()) return badConnectors();
    // A letter is scanned only now, when an operator or the final pop uses it; prepare has already
    // made its entry.
    if (isLetter(text)) return scanCondition(prepared.at(text[0]), workDirectory);
    return evaluationFilePath(workDirectory, std::stoll(text));
}

// Files still named on the stack when an evaluation fails are removed with it.
struct StackCleanup {
    common::TPilha& stack;
    const path& workDirectory;
    // Runs on every exit from runQueryExpression. After success the stack has been emptied by the
    // final pop, so nothing is removed. It is declared after the stack, so it is destroyed first
    // while its references are still valid.
    ~StackCleanup() {
        while (stack.count() > 0) {
            const std::string text = stackText(stack.pop());
            if (!text.empty() && !isLetter(text)) {
                std::error_code ignored;
                std::filesystem::remove(evaluationFilePath(workDirectory, std::stoll(text)),
                                        ignored);
            }
        }
    }
};

}  // namespace

std::size_t indexFieldRow(const store::DefChave& defChave, std::string_view field) {
    // Row 0 is never compared, so 0 can mean that no row has the name.
    for (std::size_t row = 1; row < defChave.rowCount(); ++row) {
        if (defChave.cell(row, store::DefChave::kColumnName) == field) return row;
    }
    return 0;
}

common::Result<HitList> runQueryExpression(std::string_view expression,
                                           const std::vector<QueryRow>& rows,
                                           const QueryContext& context) {
    auto prepared = prepare(expression, rows, context);
    if (!prepared) return prepared.error();
    // An expression with no letters, such as "()", gives an empty hit list without touching any
    // file.
    if (prepared->empty()) return HitList{};

    common::TPilha stack;
    StackCleanup cleanup{stack, context.workDirectory};
    for (char c : expression) {
        if (c >= 'A' && c <= 'Z') {
            stack.push(std::string(1, c));
        } else if (c == '*' || c == '-') {
            // The right operand was pushed last, so it pops first. prepare's depth check
            // guarantees that two operands are there.
            common::PilhaValue rightOperand = stack.pop();
            common::PilhaValue leftOperand = stack.pop();
            auto leftFile = operandFile(leftOperand, *prepared, context.workDirectory);
            if (!leftFile) return leftFile.error();
            auto rightFile = operandFile(rightOperand, *prepared, context.workDirectory);
            if (!rightFile) {
                std::error_code ignored;
                // The left result is no longer on the stack, so StackCleanup would not remove it.
                std::filesystem::remove(*leftFile, ignored);
                return rightFile.error();
            }
            // '*' is AND and '-' is OR. The combined file's number replaces both operands on the
            // stack.
            auto result = combine(c == '*', *leftFile, *rightFile, context.workDirectory);
            if (!result) return result.error();
            stack.push(std::to_string(evaluationFileNumber(*result)));
        }
    }
    // For a single condition such as "(A)" the top is still the letter, and its table is scanned
    // here.
    const common::PilhaValue top = stack.pop();
    auto finalFile = operandFile(top, *prepared, context.workDirectory);
    if (!finalFile) return finalFile.error();
    auto reader = EvaluationFileReader::open(*finalFile);
    if (!reader) return reader.error();
    HitList hits;
    TPesquisa hit;
    for (;;) {
        if (auto read = reader->read(hit); !read) return read.error();
        if (hit.Pagina == kNoHitPage) break;
        hits.push_back(hit);
    }
    return hits;
}

common::Result<HitList> runEasyQuery(const EasyQuery& query, const QueryContext& context) {
    return runQueryExpression(evaluationExpression(query.connectorExpression()), query.conditions(),
                              context);
}

common::Result<HitList> runEasyQueryOnReport(const EasyQuery& query,
                                             const store::ReportDocument& document,
                                             const std::filesystem::path& workDirectory,
                                             const DateFormat& dates,
                                             render::FieldBlocker blocker) {
    // A remote report is refused before its index fields are read.
    if (document.remote()) {
        return makeError(ErrorCode::kRefused,
                         "Relatório remoto temporariamente sem suporte a query fácil. Utilize a "
                         "função localizar.");
    }
    QueryContext context{document.Filename(), &document.defChave(), workDirectory, dates,
                         std::move(blocker)};
    return runEasyQuery(query, context);
}

}  // namespace vellumark::search
