#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/saved_query.h"
#include "core/annotations/page_check.h"
#include "core/annotations/report_key.h"
#include "core/common/paths.h"
#include "core/export/search_hits.h"
#include "core/print/print_engine.h"
#include "core/render/display_settings.h"
#include "core/search/search_results.h"
#include "gui/print/qt_conversions.h"
#include "gui/print/qt_font_metrics.h"
#include "gui/print/qt_print_device.h"

namespace vellumark::cli {
namespace {

using print::PrintMode;
using print::PrintScope;

struct PrintOptions {
    std::optional<std::string> report;
    std::optional<std::string> scope;  // "page", "pages", "all" or "query"
    std::string scopeValue;
    bool hitLines = false;
    PrintMode mode = PrintMode::kGraphic;
    bool notes = false;
    std::optional<std::string> printer;
    std::optional<std::string> pdf;
};

std::optional<PrintMode> modeNamed(const std::string& name) {
    if (name == "text") return PrintMode::kText;
    if (name == "graphic") return PrintMode::kGraphic;
    if (name == "image") return PrintMode::kImage;
    return std::nullopt;
}

// Nothing for a usage error.
std::optional<PrintOptions> parse(const Arguments& args) {
    PrintOptions o;
    auto setScope = [&](const std::string& scope, std::string value) {
        if (o.scope) return false;
        o.scope = scope;
        o.scopeValue = std::move(value);
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((arg == "--page" || arg == "--pages" || arg == "--query") && hasValue) {
            if (!setScope(arg.substr(2), args[++i])) return std::nullopt;
        } else if (arg == "--all") {
            if (!setScope("all", "")) return std::nullopt;
        } else if (arg == "--hit-lines") {
            o.hitLines = true;
        } else if (arg == "--mode" && hasValue) {
            auto mode = modeNamed(args[++i]);
            if (!mode) return std::nullopt;
            o.mode = *mode;
        } else if (arg == "--notes") {
            o.notes = true;
        } else if (arg == "--printer" && hasValue && !o.printer) {
            o.printer = args[++i];
        } else if (arg == "--pdf" && hasValue && !o.pdf) {
            o.pdf = args[++i];
        } else if (!arg.starts_with("--") && !o.report) {
            o.report = arg;
        } else {
            return std::nullopt;
        }
    }
    if (!o.report || !o.scope || o.printer.has_value() == o.pdf.has_value()) return std::nullopt;
    if (o.hitLines && *o.scope != "query") return std::nullopt;
    if (*o.scope == "page" && !pageNumber(o.scopeValue)) return std::nullopt;
    if (*o.scope == "pages" && o.scopeValue.find('-') == std::string::npos) return std::nullopt;
    return o;
}

// Printing needs a GUI application for fonts and printers; without a display it runs on the
// offscreen platform.
std::unique_ptr<QGuiApplication> startQt() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "vellumark-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The printer named, or the PDF file; shows the message and returns false when there is none.
bool setUpPrinter(const PrintOptions& o, QPrinter& printer, common::Interaction& interaction) {
    if (o.pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(common::pathFromOutside(*o.pdf).string()));
        return true;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        interaction.showMessage("Nenhuma impressora instalada.");
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(*o.printer));
    if (info.isNull()) {
        interaction.showMessage("Impressora não encontrada: " + *o.printer);
        return false;
    }
    printer.setPrinterName(info.printerName());
    return true;
}

QFont printFont(common::Interaction& interaction) {
    render::DisplaySettings settings;
    const auto folder =
        render::settingsDirectory(std::filesystem::current_path(), common::userConfigDirectory());
    if (auto loaded = render::loadOrCreateDisplaySettings(folder, settings); !loaded) {
        interaction.showNotice(loaded.error().message);
    }
    return gui::toQFont(settings.printer);
}

}  // namespace

int runPrint(const Arguments& args) {
    auto options = parse(args);
    if (!options) return kExitUsage;

    CliInteraction interaction;
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    render::FieldBlocker blocker;
    auto document = openReportForCommand(*options->report, *session, interaction,
                                         PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;

    print::PrintRequest request;
    request.mode = options->mode;
    request.notes = options->notes;
    request.onlyHitLines = options->hitLines;
    std::optional<search::HitList> hitList;
    std::optional<exporting::SearchResultHits> hits;
    if (*options->scope == "page") {
        request.scope = PrintScope::kCurrentPage;
        request.currentPage = *pageNumber(options->scopeValue);
        if (!pageIsInReport(request.currentPage, document->Paginas(), interaction)) {
            return kExitFailure;
        }
    } else if (*options->scope == "pages") {
        const std::size_t dash = options->scopeValue.find('-');
        request.scope = PrintScope::kRange;
        request.firstPage = options->scopeValue.substr(0, dash);
        request.lastPage = options->scopeValue.substr(dash + 1);
    } else if (*options->scope == "all") {
        request.scope = PrintScope::kAll;
    } else {
        request.scope = PrintScope::kSearch;
        hitList = runSavedQuery(options->scopeValue, *document, *session,
                                search::DateFormat::dayMonthYear(), blocker, interaction);
        if (!hitList) return kExitFailure;
        const auto& file = document->workFiles().searchResultFile();
        const auto records = search::searchResultRecords(*hitList);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
        hits.emplace(*hitList, file, static_cast<std::int64_t>(records.size()));
    }

    // Notes and drawings live in the catalogue; it is reached only when they are printed.
    std::unique_ptr<CommandCatalogue> catalogue;
    std::optional<annotations::AnnotationRepository> repository;
    const annotations::ReportKey key = annotations::reportKeyOf(*document);
    if (options->notes || options->mode == PrintMode::kImage) {
        catalogue = CommandCatalogue::start(interaction);
        if (!catalogue) return kExitFailure;
        repository.emplace(catalogue->databases().catalogue(), catalogue->access().userCode());
    }
    auto pageCheck = [&](std::int32_t page) {
        annotations::PageCheck check = annotations::checkPage(*repository, {key, page});
        if (check.failure) interaction.showMessage(check.failure->message);
        for (const auto& damaged : check.damaged) {
            interaction.showMessage(annotations::damagedDrawingMessage(damaged));
        }
        return check;
    };

    auto qt = startQt();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Vellumark"));
    if (!setUpPrinter(*options, printer, interaction)) return kExitFailure;
    gui::QtPrintDevice device(printer, printFont(interaction));
    gui::QtFontMetrics metrics;

    print::PrintContext context(*document, interaction, device);
    context.blocker = blocker;
    context.hits = hits ? &*hits : nullptr;
    context.graphic.metrics = &metrics;
    if (options->notes) {
        context.noteLines = [&](std::int32_t page) {
            std::vector<std::string> lines;
            annotations::PageCheck check = pageCheck(page);
            if (check.notes.empty()) return lines;
            // The note the report window shows first.
            std::string_view text = check.notes.front().text;
            while (!text.empty()) {
                const std::size_t end = text.find('\n');
                std::string line(text.substr(0, end));
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(std::move(line));
                if (end == std::string_view::npos) break;
                text.remove_prefix(end + 1);
            }
            return lines;
        };
    }
    if (options->mode == PrintMode::kImage) {
        context.drawing = [&](std::int32_t page) { return pageCheck(page).firstDrawing; };
    }

    const print::PrintResult result = print::runPrint(context, request);
    if (auto finished = device.finish(); !finished) {
        interaction.showMessage(finished.error().message);
        return kExitFailure;
    }
    const auto& sheets = device.documentSheets();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::cout << "documento " << i + 1 << ": " << sheets[i] << " folha(s)\n";
    }
    std::cout.flush();
    if (result.outcome != print::PrintOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
