#include "cli/command_printer.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <iostream>

#include "core/annotations/page_check.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/render/display_settings.h"
#include "gui/print/qt_conversions.h"
#include "gui/print/qt_font_metrics.h"
#include "gui/print/qt_print_device.h"

namespace vellumark::cli {
namespace {

// Qt's own diagnostics ("QStandardPaths: ...", "QPainter::begin(): ...") are notices here:
// the command's failures come with the system's messages, and only --verbose shows the rest.
void qtMessagesAsNotices(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::clog << text.toStdString() << '\n';
}

// Printing needs a GUI application for fonts and printers; without a display it runs on the
// offscreen platform.
std::unique_ptr<QGuiApplication> startQt() {
    qInstallMessageHandler(qtMessagesAsNotices);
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
bool setUpPrinter(const PrinterTarget& target, QPrinter& printer,
                  common::Interaction& interaction) {
    if (target.pdf) {
        const std::filesystem::path pdf = common::pathFromOutside(*target.pdf);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(pdf.string())));
        return true;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        interaction.showMessage("Nenhuma impressora instalada.");
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(*target.printer));
    if (info.isNull()) {
        interaction.showMessage("Impressora não encontrada: " + *target.printer);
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

std::optional<print::PrintMode> printModeNamed(const std::string& name) {
    if (name == "text") return print::PrintMode::kText;
    if (name == "graphic") return print::PrintMode::kGraphic;
    if (name == "image") return print::PrintMode::kImage;
    return std::nullopt;
}

CommandPrinter::CommandPrinter() = default;
CommandPrinter::~CommandPrinter() = default;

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
    auto made = std::make_unique<CommandPrinter>();
    made->qt_ = startQt();
    made->printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    made->printer_->setDocName(QStringLiteral("Vellumark"));
    if (!setUpPrinter(target, *made->printer_, interaction)) return nullptr;
    made->device_ = std::make_unique<gui::QtPrintDevice>(*made->printer_, printFont(interaction),
                                                         target.replace);
    made->metrics_ = std::make_unique<gui::QtFontMetrics>();
    return made;
}

print::PrintContext CommandPrinter::context(store::ReportDocument& document,
                                            common::Interaction& interaction) {
    print::PrintContext context(document, interaction, *device_);
    context.graphic.metrics = metrics_.get();
    return context;
}

common::Status CommandPrinter::finish() {
    return device_->finish();
}

const std::vector<int>& CommandPrinter::documentSheets() const {
    return device_->documentSheets();
}

void attachAnnotations(print::PrintContext& context, annotations::AnnotationRepository& repository,
                       annotations::ReportKey key, bool notes, bool drawings,
                       common::Interaction& interaction) {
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
