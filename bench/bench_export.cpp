// Export figures, each against a reference measured in this run: whole-report text export of
// a 100 000-page report against `vellumark-cli page REPORT all --raw` to the same disk, and
// against the C loop bench_zlib_loop (inflating every page), both as processes in turns; DOCX
// and XLSX of 10 000 pages with their peak memory, against LibreOffice headless converting
// the same lines (when it is installed); and the PDF rate.
// Usage: bench_export DATA_FOLDER (the reports are made there once).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "bench/output_check.h"
#include "bench/statement_report.h"
#include "core/store/report_document.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLargePages = 100000;
constexpr int kDocumentPages = 10000;

// The report's lines as the reference converters take them: plain text and one-column CSV.
void writeLines(const fs::path& dat, const fs::path& text, const fs::path& csv) {
    auto session = store::StoreSession::create().value();
    auto document = store::ReportDocument::open(dat, session).value();
    std::ofstream textOut(text, std::ios::binary);
    std::ofstream csvOut(csv, std::ios::binary);
    for (std::int32_t p = 1; p <= document.Paginas(); ++p) {
        document.GetPaginaDoRel(p, false).value();
        const std::string& page = document.PaginaAcertada();
        textOut << page;
        std::size_t start = 0;
        while (start < page.size()) {
            std::size_t end = page.find('\n', start);
            if (end == std::string::npos) end = page.size();
            std::string line = page.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            csvOut << '"' << line << "\"\n";
            start = end + 1;
        }
    }
}

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;  // exit status 0 and the expected output written
};

// Runs `command` through the shell; its time and the peak resident memory of its processes.
// `output` is removed first and must be there, of its `kind`, afterwards.
Run measured(const std::string& command, const fs::path& output, bench::OutputKind kind) {
    bench::removeStale(output);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool exited = child > 0 && wait4(child, &status, 0, &usage) == child &&
                        WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            exited && bench::producedOutput(output, kind)};
}

// Our own command must work for any figure to mean something.
Run ours(const std::string& command, const fs::path& output, bench::OutputKind kind) {
    Run run = measured(command, output, kind);
    if (!run.ok) {
        std::cerr << "no output " << output << " from: " << command << '\n';
        std::exit(1);
    }
    return run;
}

std::string quoted(const fs::path& path) {
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

std::string cli() {
    return quoted(VELLUMARK_CLI_PATH);
}

// The report `name` of `pages` pages, made once; `withLines` also writes its lines for the
// LibreOffice references.
fs::path prepared(const fs::path& folder, const std::string& name, int pages, bool withLines) {
    fs::path dat = folder / (name + ".DAT");
    const fs::path marker = folder / (name + ".complete");
    if (!fs::exists(marker)) {
        bench::makeStatementReport(dat, pages);
        if (withLines) writeLines(dat, folder / (name + ".txt"), folder / (name + ".csv"));
        std::ofstream(marker) << pages;
    }
    return dat;
}

bool haveLibreOffice() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

int run(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path large = prepared(folder, "GRANDE", kLargePages, false);
    const fs::path small = prepared(folder, "EXTRATO", kDocumentPages, true);
    const fs::path out = folder / "out";
    fs::create_directories(out);

    const Run reference =
        measured(cli() + " page " + quoted(large) + " all --raw > " + quoted(out / "page.txt"),
                 out / "page.txt", bench::OutputKind::kAny);
    const Run text = ours(cli() + " export " + quoted(large) + " --to txt --all --replace" +
                              " --out " + quoted(out / "export.txt"),
                          out / "export.txt", bench::OutputKind::kAny);
    std::cout << "text export of " << kLargePages << " pages: " << text.seconds << " s";
    if (reference.ok) {
        std::cout << ", page all --raw " << reference.seconds << " s, speed ratio "
                  << reference.seconds / text.seconds << " (goal >= 0.8)\n";
    } else {
        std::cout << ", page all --raw failed: no reference\n";
    }
    const fs::path home = out / "home";
    const bench::PairedRatio againstLoop = bench::pairedRatio(
        [&] { return bench::runProgram(VELLUMARK_ZLIB_LOOP_PATH, {large.string()}, home); },
        [&] {
            const Run run =
                measured(cli() + " export " + quoted(large) + " --to txt --all --replace --out " +
                             quoted(out / "export.txt"),
                         out / "export.txt", bench::OutputKind::kAny);
            return bench::CliRun{run.seconds, static_cast<long>(run.peakMegabytes * 1024),
                                 run.ok ? 0 : 1, run.ok};
        });
    if (againstLoop.ratio == 0 && !againstLoop.command.ok) {
        std::cerr << "no output " << out / "export.txt"
                  << " from the text export\n";
        return 1;
    }
    if (againstLoop.ratio == 0) {
        std::cout << "text export against the C zlib loop: the loop failed, no reference\n";
    } else {
        std::cout << "text export against the C zlib loop (median of 3 pairs): speed ratio "
                  << againstLoop.ratio << " (goal >= 1.6)\n";
    }

    const bool office = haveLibreOffice();
    for (const std::string target : {"docx", "xlsx"}) {
        const fs::path file = out / ("export." + target);
        const Run mine = ours(cli() + " export " + quoted(small) + " --to " + target +
                                  " --all --replace --out " + quoted(file),
                              file, bench::OutputKind::kZip);
        std::cout << target << " of " << kDocumentPages << " pages: " << mine.seconds << " s, peak "
                  << mine.peakMegabytes << " MB";
        if (office) {
            const std::string stem = "EXTRATO.";
            const fs::path source = folder / (stem + (target == "docx" ? "txt" : "csv"));
            const Run libre =
                measured("soffice --headless --convert-to " + target + " --outdir " +
                             quoted(out / "office") + " " + quoted(source) + " >/dev/null 2>&1",
                         out / "office" / (stem + target), bench::OutputKind::kZip);
            if (libre.ok) {
                std::cout << ", LibreOffice " << libre.seconds << " s, speed ratio "
                          << libre.seconds / mine.seconds << " (goal >= 5)";
            } else {
                std::cout << ", LibreOffice wrote no " << target << ": no reference";
            }
        } else {
            std::cout << ", LibreOffice not installed: no reference";
        }
        std::cout << '\n';
    }
    const Run pdf = ours(cli() + " export " + quoted(small) + " --to pdf --all --replace --out " +
                             quoted(out / "export.pdf"),
                         out / "export.pdf", bench::OutputKind::kPdf);
    std::cout << "pdf of " << kDocumentPages << " pages: " << kDocumentPages / pdf.seconds
              << " pages/s, peak " << pdf.peakMegabytes << " MB\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_export DATA_FOLDER\n";
        return 2;
    }
    try {
        return run(argv[1]);
    } catch (const std::exception& error) {
        // A report that cannot be made or read leaves no figure to print.
        std::cerr << "bench_export: " << error.what() << '\n';
        return 1;
    }
}
