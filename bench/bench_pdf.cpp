// PDF export figures, against a reference measured in this run: pages per second of
// `vellumark-cli pdf` over a 10 000-page report, and of enscript + ps2pdf turning the same
// decoded text into PDF; the ratio and both file sizes.
// Usage: bench_pdf DATA_FOLDER (the report and its decoded text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "bench/output_check.h"
#include "bench/statement_report.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 10000;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Seconds `command` took to write the PDF `output` of at least `pages` pages; nothing when
// it failed or wrote less.
std::optional<double> timed(const std::string& command, const fs::path& output, long pages) {
    bench::removeStale(output);
    auto start = Clock::now();
    const bool exited = std::system(command.c_str()) == 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (exited && bench::producedOutput(output, bench::OutputKind::kPdf) &&
        bench::pdfPages(output) >= pages) {
        return seconds;
    }
    std::cerr << "no PDF " << output << " from: " << command << '\n';
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_pdf DATA_FOLDER\n";
        return 2;
    }
    fs::path folder = argv[1];
    fs::create_directories(folder);
    fs::path dat = folder / "EXTRATO.DAT";
    fs::path text = folder / "EXTRATO.txt";
    if (!fs::exists(folder / "EXTRATO.complete")) {
        bench::makeStatementReport(dat, kPages);
        bench::writeDecodedText(dat, text);
        std::ofstream(folder / "EXTRATO.complete") << kPages;
    }
    fs::path ours = folder / "ours.pdf";
    fs::path reference = folder / "reference.pdf";

    const auto oursSeconds = timed(
        std::string("'") + VELLUMARK_CLI_PATH + "' pdf " + quoted(dat) + " --out " + quoted(ours),
        ours, kPages);
    if (!oursSeconds) return 1;
    const auto referenceSeconds =
        timed(bench::failingAnywhere("enscript -q -B -X latin1 -f Courier7 -o - " + quoted(text) +
                                     " | ps2pdf - " + quoted(reference)),
              reference, kPages);

    const double oursRate = kPages / *oursSeconds;
    std::cout << "pdf of " << kPages << " pages: vellumark-cli " << oursRate << " pages/s ("
              << *oursSeconds << " s), ";
    if (!referenceSeconds) {
        std::cout << "enscript + ps2pdf wrote no PDF of " << kPages << " pages: no reference\n";
        return 0;
    }
    const double referenceRate = kPages / *referenceSeconds;
    std::cout << "enscript + ps2pdf " << referenceRate << " pages/s (" << *referenceSeconds
              << " s), ratio " << oursRate / referenceRate << " (goal >= 10)\n";
    std::cout << "file sizes: vellumark-cli " << fs::file_size(ours) / 1e6
              << " MB, enscript + ps2pdf " << fs::file_size(reference) / 1e6 << " MB\n";
    return 0;
}
