#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/render/page_lines.h"
#include "core/search/text_find.h"

namespace vellumark::cli {
namespace {

// "FIRST-LAST" (or one bound for both) into the find window's two boxes.
void rangeBoxes(const std::string& text, std::string& first, std::string& last) {
    if (!search::splitRange(text, first, last)) first = last = text;
}

// Windows-1252 upper case, byte for byte so columns stay where they were.
char upperCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
        return static_cast<char>(u - 0x20);
    }
    if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);  // š œ ž
    if (u == 0xFF) return static_cast<char>(0x9F);                                // ÿ
    return c;
}

void upperCaseInPlace(std::string& text) {
    for (char& c : text) c = upperCase(c);
}

// The pages of `read` in upper case, for a find that ignores case.
search::FindPageReader upperCasePages(search::FindPageReader read) {
    return [read = std::move(read)](std::int32_t first, std::int32_t last,
                                    const search::FindPageConsumer& consume) {
        read(first, last,
             [&](std::int32_t page, const common::Status& status,
                 const render::DisplayLineTexts& lines) {
                 render::DisplayLineTexts upper = lines;
                 for (std::string& line : upper.lines) upperCaseInPlace(line);
                 return consume(page, status, upper);
             });
    };
}

}  // namespace

int runFind(const Arguments& args) {
    const CommandLine line(args,
                           {{"--all"},
                            {"--ignore-case"},
                            {"--pages", true},
                            {"--lines", true},
                            {"--column", true},
                            {"--query", true},
                            {"--date-format", true}},
                           2);
    const bool all = line.has("--all");
    const bool ignoreCase = line.has("--ignore-case");
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> text = line.operand(1);
    const std::optional<std::string> queryFile = line.value("--query");
    search::FindBoxes boxes;
    if (auto pages = line.value("--pages")) rangeBoxes(*pages, boxes.firstPage, boxes.lastPage);
    if (auto lines = line.value("--lines")) rangeBoxes(*lines, boxes.firstLine, boxes.lastLine);
    boxes.column = line.value("--column").value_or(boxes.column);
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(text.has_value(), "missing TEXT");
    boxes.text = common::utf8ToCp1252(*text);
    if (ignoreCase) upperCaseInPlace(boxes.text);

    CliInteraction interaction;
    const search::DateFormat dates = dateFormatForCommand(line.value("--date-format"));
    auto opened = openReportForCommand(*report, interaction, PageTextUse::kShown);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;

    // Results mode: the hit pages of the query, as the window holds them.
    std::optional<std::vector<search::TgRegPsq>> hitPages;
    if (queryFile) {
        auto hits = runSavedQuery(*queryFile, document, opened->session, dates, opened->blocker,
                                  interaction);
        if (!hits) return kExitFailure;
        hitPages = search::searchResultRecords(*hits);
    }

    search::TextFind finder;
    search::FindPageReader readPage = search::documentPageReader(
        document, render::displayLineOptionsFor(document.flags(), std::move(opened->blocker)));
    if (ignoreCase) readPage = upperCasePages(std::move(readPage));
    bool found = false;
    for (bool fresh = true;; fresh = false) {
        search::FindOutcome outcome =
            finder.search(boxes, fresh, document.Paginas(), hitPages ? &*hitPages : nullptr,
                          readPage, interaction);
        if (outcome.kind != search::FindOutcome::Kind::kFound) {
            if (outcome.kind == search::FindOutcome::Kind::kInvalid || !found) {
                interaction.showMessage(outcome.message);
                return kExitFailure;
            }
            break;
        }
        found = true;
        std::cout << outcome.page << '\t' << outcome.lineIndex + 1 << '\t' << outcome.column
                  << '\n';
        if (!all) break;
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
