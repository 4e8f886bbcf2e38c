/*
 * Starts the printer of a printing command and wires a print context to a report's annotations.
 * start checks the PDF path before loading anything, then looks up the drawing module's entry
 * point by name and lets it fill in the printer. Each failure is shown through the interaction and
 * yields null. attachAnnotations installs page callbacks that run the catalogue page check for
 * each page asked, show failures and damaged drawings, and return what was found.
 */
#include "cli/command_printer.h"

#include "cli/command_catalogue.h"
#include "core/annotations/page_check.h"
#include "core/common/module_loader.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"

namespace vellumark::cli {

std::optional<print::PrintMode> printModeNamed(const std::string& name) {
    if (name == "text") return print::PrintMode::kText;
    if (name == "graphic") return print::PrintMode::kGraphic;
    if (name == "image") return print::PrintMode::kImage;
    return std::nullopt;
}

std::unique_ptr<CommandPrinter> CommandPrinter::start(const PrinterTarget& target,
                                                      common::Interaction& interaction) {
    if (target.pdf) {
        // Refused before any work; the file itself is made when the first page goes out.
        if (auto allowed =
                common::checkOutputPath(common::pathFromOutside(*target.pdf), target.replace);
            !allowed) {
            interaction.showMessage(allowed.error().message);
            return nullptr;
        }
    }
    auto startPrinter =
        common::moduleFunction<StartDrawingPrinter>(kDrawingModule, kStartDrawingPrinterName);
    if (!startPrinter) {
        interaction.showMessage(startPrinter.error().message);
        return nullptr;
    }
    std::unique_ptr<CommandPrinter> made;
    (*startPrinter)(target, interaction, made);
    return made;
}

void attachAnnotations(print::PrintContext& context, annotations::AnnotationRepository& repository,
                       const annotations::ReportKey& key, bool notes, bool drawings,
                       common::Interaction& interaction) {
    // key is captured by copy and the repository and interaction by reference, so both must
    // outlive the context's callbacks.
    auto pageCheck = [&repository, key, &interaction](std::int32_t page) {
        annotations::PageCheck check = annotations::checkPage(repository, {key, page});
        if (check.failure) interaction.showMessage(check.failure->message);
        for (const auto& damaged : check.damaged) {
            interaction.showMessage(annotations::damagedDrawingMessage(damaged));
        }
        return check;
    };
    if (notes) {
        context.noteLines = [pageCheck](std::int32_t page) {
            std::vector<std::string> lines;
            annotations::PageCheck check = pageCheck(page);
            if (check.notes.empty()) return lines;
            // The note the report window shows first.
            std::string_view text = check.notes.front().text;
            while (!text.empty()) {
                const std::size_t end = text.find('\n');
                std::string line(text.substr(0, end));
                // Strips the carriage return of CRLF line ends; a trailing newline ends the loop
                // without an empty line, while "a\n\nb" gives "a", "", "b".
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(std::move(line));
                if (end == std::string_view::npos) break;
                text.remove_prefix(end + 1);
            }
            return lines;
        };
    }
    if (drawings) {
        context.drawing = [pageCheck](std::int32_t page) { return pageCheck(page).firstDrawing; };
    }
}

}  // namespace vellumark::cli
