// Extractor figures, as ratios against references measured in this run: `vellumark-cli
// extract` taking 5 fields from every line of a large report against `vellumark-cli page
// REPORT all --raw` over the same report, with both programs' peak memory, and against the
// C loop bench_zlib_loop (inflating every page), both run as processes in turns.
// Usage: bench_extract DATA_FOLDER (the report is made there once and reused).
// BENCH_EXTRACT_PAGES sets the report's pages (default 100 000).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "bench/output_check.h"
#include "core/common/private_directory.h"
#include "core/export/extract_script.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using bench::CliRun;
using bench::runCli;

// A ledger: a branch heading, then 60 entries of account, date, history and amount.
void makeReport(const fs::path& dat, int pages) {
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIaps;
    options.compressionLevel = 1;
    auto writer = store::ReportWriter::create(dat, options).value();
    std::mt19937 random(7);
    static const char* const kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                          "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    char line[160];
    for (int p = 1; p <= pages; ++p) {
        std::snprintf(line, sizeof line, "FILIAL %04d   RAZAO ANALITICO   PAGINA %d",
                      static_cast<int>(random() % 10000), p);
        writer->addLine(line).value();
        for (int l = 0; l < 60; ++l) {
            std::snprintf(
                line, sizeof line, "CONTA %08u %02u/%s/%02u HISTORICO LANCAMENTO %06u %9u,%02u%c",
                static_cast<unsigned>(random() % 100000000),
                static_cast<unsigned>(1 + random() % 28), kMonths[random() % 12],
                static_cast<unsigned>(random() % 100), static_cast<unsigned>(random() % 1000000),
                static_cast<unsigned>(random() % 1000000000), static_cast<unsigned>(random() % 100),
                random() % 2 ? '-' : ' ');
            writer->addLine(line).value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
}

// Branch carried from the heading; account, date, history and amount from each entry.
void saveScript(const fs::path& path) {
    exporting::ExtractScript script;
    script.firstPage = "1";
    script.lastPage = "*";
    script.firstLine = "1";
    script.lastLine = "*";
    script.useSeparator = true;
    script.separator = ";";
    script.rows[0].field = {"FILIAL", "8", "*", "4", "0", "4", "C", "C", "", ""};
    script.rows[1].field = {"CONTA", "7", "*", "8", "0", "4", "S", "N", "", ""};
    script.rows[2].field = {"DATA", "16", "*", "9", "0", "4", "N", "C", "DD/MMM/AA", "AAAA-MM-DD"};
    script.rows[3].field = {"HIST", "26", "*", "28", "0", "1", "N", "C", "", ""};
    script.rows[4].field = {"VALOR", "55", "*", "13", "0", "0", "N", "F", "", "D"};
    script.rows[0].fieldRule = {"FILIAL", "STRINC", "1,6='FILIAL'"};
    script.rows[1].fieldRule = {"CONTA", "STRINC", "1,5='CONTA'"};
    exporting::writeScriptFile(path, script).value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_extract DATA_FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const char* pagesSetting = std::getenv("BENCH_EXTRACT_PAGES");
    const int pages = pagesSetting != nullptr ? std::atoi(pagesSetting) : 100000;
    const fs::path dat = folder / ("LEDGER" + std::to_string(pages) + ".DAT");
    const fs::path done = folder / ("LEDGER" + std::to_string(pages) + ".complete");
    if (!fs::exists(done)) {
        std::cout << "making " << dat << " (" << pages << " pages)...\n" << std::flush;
        makeReport(dat, pages);
        std::ofstream(done) << pages;
    }
    auto home = common::PrivateDirectory::create().value();
    const fs::path script = home.path() / "ledger.xtr";
    saveScript(script);
    const fs::path out = home.path() / "ledger.txt";

    // The reference's pages go to /dev/null, as in the store bench, so its exit status is
    // what tells that it ran; the extract's records must be on disk.
    const CliRun page = runCli({"page", dat.string(), "all", "--raw"}, home.path());
    const CliRun extract =
        runCli({"extract", dat.string(), script.string(), "--out", out.string()}, home.path());
    const bool extracted = extract.ok && bench::producedOutput(out, bench::OutputKind::kAny);
    const auto records = extracted ? fs::file_size(out) : 0;
    std::cout << "extract, 5 fields from every line of " << pages << " pages\n"
              << "  page all --raw (reference)  " << page.seconds << " s, peak "
              << page.peakKb / 1024.0 << " MB" << (page.ok ? "" : " (FAILED)") << "\n"
              << "  extract                     " << extract.seconds << " s, peak "
              << extract.peakKb / 1024.0 << " MB" << (extracted ? "" : " (FAILED)") << ", "
              << records / (1024.0 * 1024.0) << " MB written\n";
    if (!page.ok) {
        std::cout << "  no reference\n";
    } else if (extracted) {
        std::cout << "  ratio page/extract " << page.seconds / extract.seconds
                  << " (goal >= 0.5), peak goal < 64 MB\n";
    }
    const bench::PairedRatio againstLoop = bench::pairedRatio(
        [&] { return bench::runProgram(VELLUMARK_ZLIB_LOOP_PATH, {dat.string()}, home.path()); },
        [&] {
            bench::removeStale(out);
            CliRun run = runCli({"extract", dat.string(), script.string(), "--out", out.string()},
                                home.path());
            run.ok = run.ok && bench::producedOutput(out, bench::OutputKind::kAny);
            return run;
        });
    if (againstLoop.ratio == 0) {
        std::cout << "  against the C zlib loop: a run failed, no ratio\n";
    } else {
        std::cout << "  against the C zlib loop (median of 3 pairs) " << againstLoop.ratio
                  << " (goal >= 1.0)\n";
    }
    return page.ok && extracted && againstLoop.ratio > 0 ? 0 : 1;
}
