#include <iostream>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"

namespace vellumark::cli {

int runInfo(const Arguments& args) {
    // REPORT alone: no option, nothing after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0 || args[i].starts_with("--")) rejectArgument(args, i);
    }
    requireUsage(!args.empty(), "missing REPORT");
    CliInteraction interaction;
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    auto report = openReportForCommand(args[0], *session, interaction, PageTextUse::kNone);
    if (!report) return kExitFailure;

    const store::ReportFlags& flags = report->flags();
    std::cout << "pages: " << report->Paginas() << '\n'
              << "index: " << (flags.pagina64 ? 64 : 32) << '\n'
              << "carriage-control: " << (flags.report133CC ? "yes" : "no") << '\n'
              << "blank-compression: " << (flags.comprimeBrancos ? "yes" : "no") << '\n';
    const store::DefChave& fields = report->defChave();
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
