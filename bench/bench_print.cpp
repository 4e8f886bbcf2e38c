// Printing figures against a reference measured in this run: 1 000 pages in text mode into a
// PDF file against enscript + ps2pdf setting the same text, and graphic mode against the same
// reference.
// Usage: bench_print DATA_FOLDER (the report and its text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/cli_run.h"
#include "bench/statement_report.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

constexpr int kPages = 1000;

double shellSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::cerr << "failed: " << command << '\n';
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double printSeconds(const fs::path& dat, const char* mode, const fs::path& pdf,
                    const fs::path& home) {
    const bench::CliRun run = bench::runCli(
        {"print", dat.string(), "--all", "--mode", mode, "--pdf", pdf.string()}, home);
    if (!run.ok) {
        std::cerr << "failed: print --mode " << mode << '\n';
        std::exit(1);
    }
    return run.seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_print DATA_FOLDER\n";
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "print";
    fs::create_directories(folder / "out");
    const fs::path dat = folder / "EXTRATO.DAT";
    const fs::path text = folder / "EXTRATO.txt";
    if (!fs::exists(folder / "complete")) {
        bench::makeStatementReport(dat, kPages);
        bench::writeDecodedText(dat, text);
        std::ofstream(folder / "complete") << kPages;
    }
    const fs::path out = folder / "out";
    const double reference = shellSeconds("enscript -q -B -p - '" + text.string() +
                                          "' | ps2pdf - '" + (out / "enscript.pdf").string() + "'");
    const double textMode = printSeconds(dat, "text", out / "texto.pdf", folder);
    const double graphic = printSeconds(dat, "graphic", out / "grafico.pdf", folder);
    std::cout << "text mode, " << kPages << " pages to PDF: " << textMode
              << " s; enscript + ps2pdf " << reference << " s; speed ratio " << reference / textMode
              << " (goal >= 2)\n";
    std::cout << "graphic mode, " << kPages << " pages to PDF: " << graphic
              << " s; speed ratio against enscript + ps2pdf " << reference / graphic
              << " (goal >= 1)\n";
    return 0;
}
