// Special-search figure against a reference measured in this run: one condition over 12
// periods of 10 000 pages each, hit pages exported to one XLSX by `vellumark-cli special`,
// against the sum of the 12 single-report `vellumark-cli export --query` runs (each runs the
// same query on its report and exports its hit pages to XLSX).
// Usage: bench_special DATA_FOLDER (the periods are archived there once).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "bench/output_check.h"

namespace {

namespace fs = std::filesystem;
using vellumark::bench::OutputKind;
using vellumark::bench::producedOutput;
using vellumark::bench::runCli;

// Each of the 12 periods gets its own archived report, so the reference sums 12 separate export
// processes while the special search runs once over all 12.
constexpr int kPeriods = 12;
// At 10 detail lines per page, each period holds 100 000 detail lines.
constexpr int kPages = 10000;
constexpr int kDetailLines = 10;
constexpr int kClients = 400;  // a client appears on about 1 page in 40

// A sales listing: heading, blank line, detail lines; client codes in columns 10 to 13.
void writeSpool(const fs::path& spool, unsigned seed) {
    // Binary mode keeps each "\n" one byte; pages are split by form feeds only.
    std::ofstream out(spool, std::ios::binary);
    // Seeding with the period number makes every spool reproducible while keeping the 12 periods
    // different.
    std::mt19937 random(seed);
    for (int p = 1; p <= kPages; ++p) {
        // The form feed goes before pages 2 onward, so the spool neither starts nor ends with one.
        if (p > 1) out << '\f';
        out << "VENDAS DO MES                PAGINA " << p << "\n\n";
        for (int l = 0; l < kDetailLines; ++l) {
            char client[8];
            // random() % 400 lies in 0..399, so codes run from "C000" to "C399": four characters
            // plus the terminator fit in the 8-byte buffer.
            std::snprintf(client, sizeof client, "C%03u",
                          static_cast<unsigned>(random() % kClients));
            // " CLIENTE " is nine characters, so the code starts at column 10.
            out << " CLIENTE " << client << "   VALOR " << random() % 100000 << ",00\n";
        }
    }
}

// The 12 report paths are pushed before the marker check, because main indexes `reports` by period
// even when nothing is rebuilt; this returns false at the first failed archive.
bool prepare(const fs::path& folder, std::vector<fs::path>& reports) {
    // The marker is written last, so a run cut short leaves none and the whole preparation is
    // redone next time.
    const fs::path marker = folder / "special.complete";
    for (int k = 1; k <= kPeriods; ++k) {
        reports.push_back(folder / "VENDAS" / ("VENDAS" + std::to_string(k) + ".DAT"));
    }
    if (fs::exists(marker)) return true;
    for (int k = 1; k <= kPeriods; ++k) {
        // A single spool file is rewritten for each period and removed once its archive exists.
        const fs::path spool = folder / "spool.txt";
        writeSpool(spool, static_cast<unsigned>(k));
        if (!runCli({"archive", spool.string(), "--out", reports[k - 1].string(), "--index", "iapx",
                     "--field", "CLIENTE:3-12:10:4"},
                    folder)
                 .ok) {
            std::cerr << "archive failed for period " << k << '\n';
            return false;
        }
        fs::remove(spool);
    }
    // One CRLF line per period: a name, a tab, the report path, then two empty tab-separated
    // fields.
    std::ofstream pes(folder / "meses.pes", std::ios::binary);
    for (int k = 1; k <= kPeriods; ++k) {
        pes << "mes" << k << '\t' << reports[k - 1].string() << "\t\t\r\n";
    }
    // The query selects CLIENTE equal to C007. At about 1 page in 40, that is some 250 hit pages
    // per period and about 3 000 over the 12.
    std::ofstream(folder / "cliente.sql", std::ios::binary)
        << "CLIENTE\r\n=\r\nC007\r\n\r\nProcur Na Mesma =False\r\nProcur Seq =False\r\n";
    std::ofstream(marker) << kPeriods;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_special DATA_FOLDER\n";
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "special";
    fs::create_directories(folder);
    std::vector<fs::path> reports;
    if (!prepare(folder, reports)) return 1;
    const fs::path out = folder / "out";
    // The output folder is emptied so that producedOutput can only find files written by this run.
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string query = (folder / "cliente.sql").string();

    double reference = 0;
    long referencePeak = 0;
    bool referenceOk = true;
    // The loop stops at the first failed period; the partial sum is then never printed as a
    // reference.
    for (int k = 0; k < kPeriods && referenceOk; ++k) {
        const fs::path single = out / ("single" + std::to_string(k) + ".xlsx");
        const auto run = runCli({"export", reports[k].string(), "--to", "xlsx", "--query", query,
                                 "--out", single.string()},
                                folder);
        if (!run.ok || !producedOutput(single, OutputKind::kZip)) {
            std::cerr << "single-report export wrote no XLSX for period " << k + 1 << '\n';
            referenceOk = false;
        }
        // A failed run's seconds are still added, but only a complete reference is ever reported.
        reference += run.seconds;
        referencePeak = std::max(referencePeak, run.peakKb);
    }
    const auto special = runCli({"special", (folder / "meses.pes").string(), query, "--export",
                                 "--to", "xlsx", "--out", (out / "special.xlsx").string()},
                                folder);
    if (!special.ok || !producedOutput(out / "special.xlsx", OutputKind::kZip)) {
        std::cerr << "special run wrote no XLSX\n";
        return 1;
    }
    // Without a complete reference, only the special figure is printed and the run still counts as
    // a success.
    if (!referenceOk) {
        std::cout << "special search over " << kPeriods << " periods of " << kPages
                  << " pages to one XLSX: " << special.seconds << " s (peak "
                  << special.peakKb / 1024 << " MB); no reference\n";
        return 0;
    }
    // The ratio is special over reference time: 12 s against 10 s gives 1.2, the goal's limit. The
    // peak is printed as whole MB from KB.
    std::cout << "special search over " << kPeriods << " periods of " << kPages
              << " pages to one XLSX: " << special.seconds << " s (peak " << special.peakKb / 1024
              << " MB); " << kPeriods << " single-report exports: " << reference << " s (peak "
              << referencePeak / 1024 << " MB); time ratio " << special.seconds / reference
              << " (goal <= 1.2)\n";
    return 0;
}
