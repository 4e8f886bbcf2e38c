// The drawing module of vellumark-cli: the printer of the printing commands, the one part of
// the program that needs Qt.
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <iostream>
#include <type_traits>

#include "cli/command_printer.h"
#include "core/common/paths.h"
#include "core/render/display_settings.h"
#include "gui/paint/qt_conversions.h"
#include "gui/paint/qt_font_metrics.h"
#include "gui/paint/qt_print_device.h"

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

class QtCommandPrinter : public CommandPrinter {
  public:
    // Shows the message and returns nothing when there is no such printer.
    static std::unique_ptr<QtCommandPrinter> start(const PrinterTarget& target,
                                                   common::Interaction& interaction) {
        auto made = std::make_unique<QtCommandPrinter>();
        made->qt_ = startQt();
        made->printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        made->printer_->setDocName(QStringLiteral("Vellumark"));
        if (!setUpPrinter(target, *made->printer_, interaction)) return nullptr;
        made->device_ = std::make_unique<gui::QtPrintDevice>(
            *made->printer_, printFont(interaction), target.replace);
        made->metrics_ = std::make_unique<gui::QtFontMetrics>();
        return made;
    }

    print::PrintContext context(store::ReportDocument& document,
                                common::Interaction& interaction) override {
        print::PrintContext context(document, interaction, *device_);
        context.graphic.metrics = metrics_.get();
        return context;
    }

    common::Status finish() override { return device_->finish(); }

    const std::vector<int>& documentSheets() const override { return device_->documentSheets(); }

  private:
    // Declared first, so Qt outlives the printer and the device that draw through it.
    std::unique_ptr<QGuiApplication> qt_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<gui::QtPrintDevice> device_;
    std::unique_ptr<gui::QtFontMetrics> metrics_;
};

}  // namespace
}  // namespace vellumark::cli

extern "C" __attribute__((visibility("default"))) void vellumark_start_drawing_printer(
    const vellumark::cli::PrinterTarget& target, vellumark::common::Interaction& interaction,
    std::unique_ptr<vellumark::cli::CommandPrinter>& made) {
    made = vellumark::cli::QtCommandPrinter::start(target, interaction);
}

static_assert(
    std::is_same_v<decltype(vellumark_start_drawing_printer), vellumark::cli::StartDrawingPrinter>);
