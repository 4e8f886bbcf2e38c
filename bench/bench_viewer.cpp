// Viewer figures, as ratios against a 10-page report measured in this run:
//  - time from creating the frame to the first page drawn of a 100 000-page report;
//  - resident memory added by 10 windows of that report.
// Each figure is taken in a fresh child process, so one measurement cannot lend freed memory
// to the next. Usage: bench_viewer DATA_FOLDER (reports are made there once and reused).
#include <unistd.h>
#include <QApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/store/report_writer.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"

namespace {

namespace fs = std::filesystem;
using namespace vellumark;

// The second field of /proc/self/statm is the resident set in pages. With 4096-byte pages the
// factor is 4, so 2 500 pages give 10 000 KB.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// An existing report is reused only when both its .DAT and .IAPS files exist; otherwise it is
// written again from page 1.
fs::path ensureReport(const fs::path& folder, const std::string& name, int pages) {
    const fs::path data = folder / (name + ".DAT");
    if (fs::exists(data) && fs::exists(folder / (name + ".IAPS"))) return data;
    fs::create_directories(folder);
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIaps;
    auto writer = store::ReportWriter::create(data, options).value();
    for (int p = 1; p <= pages; ++p) {
        // Each page has a heading followed by 60 detail lines.
        writer->addLine("RELATORIO DE DEMONSTRACAO            PAGINA " + std::to_string(p)).value();
        for (int l = 1; l <= 60; ++l) {
            writer
                ->addLine(" CONTA " + std::to_string(p * 100 + l) + "   SALDO " +
                          std::to_string((p * 7919 + l * 104729) % 1000000))
                .value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
    return data;
}

// Child: opens `report` `windows` times and prints seconds to the first page and KB added.
int measure(const QString& report, int windows) {
    gui::QtInteraction interaction;
    // The baseline is read before the frame is built, so the KB added includes the frame itself as
    // well as every window.
    const long before = residentKilobytes();
    // Timing starts before the frame is constructed and shown, so the first-page figure includes
    // creating the frame as well as opening the report.
    const auto start = std::chrono::steady_clock::now();
    gui::TFrameForm frame(interaction, {});
    frame.resize(1200, 800);
    frame.show();
    // A failed open returns 1, which the parent treats as a failed child.
    if (!frame.openLocalReport(report.toStdString())) return 1;
    const double firstPage =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The count starts at 1 because the first window is already open: windows = 10 opens 9 more.
    for (int i = 1; i < windows; ++i) {
        if (!frame.openLocalReport(report.toStdString())) return 1;
    }
    // Pending events are run before memory is read, so work they cause is counted.
    QCoreApplication::processEvents();
    // One line, "seconds kilobytes", which run() parses with sscanf.
    std::printf("%.6f %ld\n", firstPage, residentKilobytes() - before);
    return 0;
}

struct Figures {
    double seconds = 0;
    double kilobytes = 0;
};

// Best time and smallest memory over a few child runs.
Figures run(const QString& self, const fs::path& report, int windows, int repeats) {
    // The huge starting values make sure the first child's figures replace them.
    Figures best{1e9, 1e18};
    for (int r = 0; r < repeats; ++r) {
        QProcess child;
        // The child is this same executable in --measure mode, so each figure comes from a fresh
        // process.
        child.start(self, {QStringLiteral("--measure"), QString::fromStdString(report.string()),
                           QString::number(windows)});
        // The wait limit is 600 000 ms, or 10 minutes. Any failed or timed-out child ends the
        // whole bench with status 1.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::cerr << "bench_viewer: child failed: "
                      << child.readAllStandardError().toStdString();
            std::exit(1);
        }
        double seconds = 0, kilobytes = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &seconds,
                        &kilobytes) != 2) {
            std::cerr << "bench_viewer: child printed no figures\n";
            std::exit(1);
        }
        // Time and memory are minimised separately, so the two figures may come from different
        // children.
        best.seconds = std::min(best.seconds, seconds);
        best.kilobytes = std::min(best.kilobytes, kilobytes);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Unless the caller chose a platform, Qt runs offscreen so no display is needed. The setting
    // is made before QApplication reads it, and child processes inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    // Four arguments with --measure mark a child run; anything else is the parent.
    if (args.size() == 4 && args[1] == QStringLiteral("--measure")) {
        return measure(args[2], args[3].toInt());
    }
    if (args.size() != 2) {
        std::cerr << "usage: bench_viewer DATA_FOLDER\n";
        return 2;
    }
    const fs::path folder = fs::path(args[1].toStdString()) / "viewer";
    const fs::path small = ensureReport(folder, "PEQUENO", 10);
    const fs::path large = ensureReport(folder, "GRANDE", 100000);
    const QString self = QCoreApplication::applicationFilePath();

    // Timing runs open one window and are repeated five times; memory runs open ten windows and
    // are repeated three times.
    const Figures smallOne = run(self, small, 1, 5);
    const Figures largeOne = run(self, large, 1, 5);
    const Figures smallTen = run(self, small, 10, 3);
    const Figures largeTen = run(self, large, 10, 3);
    std::printf("start to first page drawn, 10 pages:       %8.1f ms\n", smallOne.seconds * 1e3);
    std::printf("start to first page drawn, 100 000 pages:  %8.1f ms  (ratio %.2f)\n",
                largeOne.seconds * 1e3, largeOne.seconds / smallOne.seconds);
    std::printf("memory with 10 windows, 10 pages:          %8.0f KB\n", smallTen.kilobytes);
    std::printf("memory with 10 windows, 100 000 pages:     %8.0f KB  (ratio %.2f)\n",
                largeTen.kilobytes, largeTen.kilobytes / std::max(1.0, smallTen.kilobytes));
    return 0;
}
