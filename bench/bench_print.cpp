// Printing figures against a reference measured in this run: 1 000 pages in text mode into a
// PDF file against enscript + ps2pdf setting the same text, and graphic mode against the same
// reference.
// Usage: bench_print DATA_FOLDER (the report and its text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "bench/cli_run.h"
#include "bench/output_check.h"
#include "bench/statement_report.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

constexpr int kPages = 1000;

// Seconds the reference pipeline took to write `pdf`; nothing when any of its programs failed
// or it wrote fewer pages than the report's.
std::optional<double> referenceSeconds(const std::string& command, const fs::path& pdf) {
    bench::removeStale(pdf);
    const auto start = std::chrono::steady_clock::now();
    const bool exited = std::system(bench::failingAnywhere(command).c_str()) == 0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (exited && bench::producedOutput(pdf, bench::OutputKind::kPdf) &&
        bench::pdfPages(pdf) >= kPages) {
        return seconds;
    }
    std::cerr << "no PDF " << pdf << " from: " << command << '\n';
    return std::nullopt;
}

double printSeconds(const fs::path& dat, const char* mode, const fs::path& pdf,
                    const fs::path& home) {
    bench::removeStale(pdf);
    const bench::CliRun run = bench::runCli(
        {"print", dat.string(), "--all", "--mode", mode, "--pdf", pdf.string()}, home);
    if (!run.ok || !bench::producedOutput(pdf, bench::OutputKind::kPdf)) {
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
    const auto reference =
        referenceSeconds("enscript -q -B -p - '" + text.string() + "' | ps2pdf - '" +
                             (out / "enscript.pdf").string() + "'",
                         out / "enscript.pdf");
    const double textMode = printSeconds(dat, "text", out / "texto.pdf", folder);
    const double graphic = printSeconds(dat, "graphic", out / "grafico.pdf", folder);
    std::cout << "text mode, " << kPages << " pages to PDF: " << textMode << " s; ";
    if (!reference) {
        std::cout << "enscript + ps2pdf wrote no PDF of " << kPages << " pages: no reference\n";
        std::cout << "graphic mode, " << kPages << " pages to PDF: " << graphic
                  << " s; no reference\n";
        return 0;
    }
    std::cout << "enscript + ps2pdf " << *reference << " s; speed ratio " << *reference / textMode
              << " (goal >= 2)\n";
    std::cout << "graphic mode, " << kPages << " pages to PDF: " << graphic
              << " s; speed ratio against enscript + ps2pdf " << *reference / graphic
              << " (goal >= 1)\n";
    return 0;
}
