// PDF export figures, against a reference measured in this run: pages per second of
// `vellumark-cli pdf` over a 10 000-page report, and of enscript + ps2pdf turning the same
// decoded text into PDF; the ratio and both file sizes.
// Usage: bench_pdf DATA_FOLDER (the report and its decoded text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/statement_report.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 10000;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

double timed(const std::string& command) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::cerr << "failed: " << command << '\n';
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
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

    double oursSeconds = timed(std::string("'") + VELLUMARK_CLI_PATH + "' pdf " + quoted(dat) +
                               " --out " + quoted(ours));
    double referenceSeconds = timed("enscript -q -B -X latin1 -f Courier7 -o - " + quoted(text) +
                                    " | ps2pdf - " + quoted(reference));

    double oursRate = kPages / oursSeconds;
    double referenceRate = kPages / referenceSeconds;
    std::cout << "pdf of " << kPages << " pages: vellumark-cli " << oursRate << " pages/s ("
              << oursSeconds << " s), enscript + ps2pdf " << referenceRate << " pages/s ("
              << referenceSeconds << " s), ratio " << oursRate / referenceRate << " (goal >= 10)\n";
    std::cout << "file sizes: vellumark-cli " << fs::file_size(ours) / 1e6
              << " MB, enscript + ps2pdf " << fs::file_size(reference) / 1e6 << " MB\n";
    return 0;
}
