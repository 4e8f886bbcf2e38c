// Printing figures against a reference measured in this run: 1 000 pages in text mode into a
// PDF file against enscript + ps2pdf setting the same text, and graphic mode against the same
// reference.
// Usage: bench_print DATA_FOLDER (the report and its text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench/cli_run.h"
#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

constexpr int kPages = 1000;
constexpr int kDetailLines = 60;

// A statement listing, and its page text with a form feed between pages for enscript.
void makeReport(const fs::path& dat, const fs::path& text) {
    auto writer = store::ReportWriter::create(dat, store::ArchiveOptions{}).value();
    std::mt19937 random(7);
    for (int p = 1; p <= kPages; ++p) {
        writer
            ->addLine("BANCO DEMONSTRACAO S.A.     EXTRATO DE CONTAS     PAGINA " +
                      std::to_string(p))
            .value();
        writer->addLine("").value();
        for (int l = 0; l < kDetailLines; ++l) {
            writer
                ->addLine(" CONTA " + std::to_string(100000 + random() % 900000) + "   CLIENTE " +
                          std::to_string(random() % 10000) + "        VALOR " +
                          std::to_string(random() % 1000000) + "," +
                          std::to_string(10 + random() % 90))
                .value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
    auto session = store::StoreSession::create().value();
    auto document = store::ReportDocument::open(dat, session).value();
    std::ofstream out(text, std::ios::binary);
    for (std::int32_t p = 1; p <= document.Paginas(); ++p) {
        document.GetPaginaDoRel(p, false).value();
        if (p > 1) out << '\f';
        out << document.PaginaAcertada();
    }
}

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
        makeReport(dat, text);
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
