#pragma once
// The report the benchmarks measure: a statement listing of a heading, a blank line and 60
// detail lines of figures per page, the same for a given page count; and its decoded text.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace vellumark::bench {

inline void makeStatementReport(const std::filesystem::path& dat, int pages) {
    auto writer = store::ReportWriter::create(dat, store::ArchiveOptions{}).value();
    std::mt19937 random(7);
    std::string line;
    for (int p = 1; p <= pages; ++p) {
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

// The decoded pages, one form feed between pages so that a reference makes as many pages.
inline void writeDecodedText(const std::filesystem::path& dat, const std::filesystem::path& text) {
    auto session = store::StoreSession::create().value();
    auto document = store::ReportDocument::open(dat, session).value();
    std::ofstream out(text, std::ios::binary);
    for (std::int32_t p = 1; p <= document.Paginas(); ++p) {
        document.GetPaginaDoRel(p, false).value();
        if (p > 1) out << '\f';
        out << document.PaginaAcertada();
    }
}

}  // namespace vellumark::bench
