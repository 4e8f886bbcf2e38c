/*
 * Prints a report's header facts: page count, index width (64 or 32), carriage control and blank
 * compression. It then prints one tab-separated line per key field with its name, type, column and
 * width. Text from the report is converted from CP1252 to UTF-8.
 */
#include <iostream>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"

namespace vellumark::cli {

int runInfo(const Arguments& args) {
    // REPORT alone: no option, nothing after it.
    const CommandLine line(args, {}, 1);
    // The operand cap of one leaves zero or one operand, so this check only catches a missing
    // REPORT.
    requireUsage(line.operandCount() == 1, "missing REPORT");
    CliInteraction interaction;
    // kNone: this command reads no page text.
    auto opened = openReportForCommand(*line.operand(0), interaction, PageTextUse::kNone);
    if (!opened) return kExitFailure;
    const store::ReportDocument& report = opened->document;

    const store::ReportFlags& flags = report.flags();
    std::cout << "pages: " << report.Paginas() << '\n'
              << "index: " << (flags.pagina64 ? 64 : 32) << '\n'
              << "carriage-control: " << (flags.report133CC ? "yes" : "no") << '\n'
              << "blank-compression: " << (flags.comprimeBrancos ? "yes" : "no") << '\n';
    const store::DefChave& fields = report.defChave();
    // Field rows count from 1 up to fieldCount inclusive, so a report with no fields prints no
    // field line.
    for (std::size_t row = 1; row <= fields.fieldCount(); ++row) {
        std::cout << "field: "
                  << common::cp1252ToUtf8(fields.cell(row, store::DefChave::kColumnName)) << '\t'
                  << common::cp1252ToUtf8(fields.cell(row, store::DefChave::kColumnType)) << '\t'
                  << fields.cell(row, store::DefChave::kColumnColumn) << '\t'
                  << fields.cell(row, store::DefChave::kColumnWidth) << '\n';
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
