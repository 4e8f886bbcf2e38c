// PDF export figures, against a reference measured in this run: pages per second of
// `vellumark-cli pdf` over a 10 000-page report, and of enscript + ps2pdf turning the same
// decoded text into PDF; the ratio and both file sizes.
// Usage: bench_pdf DATA_FOLDER (the report and its decoded text are made there once).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 10000;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A statement listing: a heading and 60 detail lines of figures per page.
void makeReport(const fs::path& dat) {
    auto writer = store::ReportWriter::create(dat, store::ArchiveOptions{}).value();
    std::mt19937 random(7);
    std::string line;
    for (int p = 1; p <= kPages; ++p) {
        writer
            ->addLine("BANCO DEMONSTRACAO S.A.     EXTRATO DE CONTAS     PAGINA " +
                      std::to_string(p))
            .value();
        writer->addLine("").value();
        for (int l = 0; l < 60; ++l) {
            line = " CONTA " + std::to_string(100000 + random() % 900000) + "   CLIENTE " +
                   std::to_string(random() % 10000) + "        VALOR " +
                   std::to_string(random() % 1000000) + "," + std::to_string(10 + random() % 90);
            writer->addLine(line).value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
}

// The decoded pages, one form feed between pages so that the reference makes as many pages.
void writeDecodedText(const fs::path& dat, const fs::path& text) {
    auto session = store::StoreSession::create().value();
    auto document = store::ReportDocument::open(dat, session).value();
    std::ofstream out(text, std::ios::binary);
    for (std::int32_t p = 1; p <= document.Paginas(); ++p) {
        document.GetPaginaDoRel(p, false).value();
        if (p > 1) out << '\f';
        out << document.PaginaAcertada();
    }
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
        makeReport(dat);
        writeDecodedText(dat, text);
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
