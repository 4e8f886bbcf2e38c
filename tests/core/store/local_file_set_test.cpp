/*
 * Covers opening a report's compressed data file with its page index, locating and reading each
 * page's compressed bytes, and decoding pages through ReportDocument. The helpers deflate each
 * page with zlib into one data file. They write the page offsets as 4-byte entries, or as 8-byte
 * entries holding the offset minus one, under the names .IAP, .IAPS and .IAPX beside VENDAS.DAT.
 * Header flags and index fields come from a "VENDASDfn.Dfn" built by encodeReportDefinition. Each
 * test writes its files into its own TempFolder before calling LocalFileSet::open.
 */
#include "core/store/local_file_set.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/common/byte_reader.h"
#include "core/common/zlib_stream.h"
#include "core/store/definition_file_writer.h"
#include "core/store/report_document.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes `pages` as a data file and returns the offsets of their first bytes.
std::vector<std::int64_t> writeData(const fs::path& path, const std::vector<std::string>& pages) {
    std::string data;
    std::vector<std::int64_t> offsets;
    for (const std::string& page : pages) {
        offsets.push_back(static_cast<std::int64_t>(data.size()));
        data += common::deflateZlib(page);
    }
    writeFile(path, data);
    return offsets;
}

std::string index32(const std::vector<std::int64_t>& offsets) {
    std::string bytes;
    for (auto o : offsets) common::appendInt32LE(bytes, static_cast<std::int32_t>(o));
    return bytes;
}

// 64-bit entries hold the offset minus one.
std::string index64(const std::vector<std::int64_t>& offsets) {
    std::string bytes;
    for (auto o : offsets) common::appendInt64LE(bytes, o - 1);
    return bytes;
}

class LocalFileSetTest : public ::testing::Test {
  protected:
    fs::path dat() const { return folder.path() / "VENDAS.DAT"; }
    fs::path with(const char* extension) const {
        return folder.path() / (std::string("VENDAS") + extension);
    }

    // Expects the open to fail and returns its message, or returns an empty string after recording
    // the unexpected success.
    std::string openError() {
        auto set = LocalFileSet::open(dat());
        EXPECT_FALSE(set.ok());
        return set.ok() ? std::string() : set.error().message;
    }

    TempFolder folder;
    std::vector<std::string> pages{"PAGINA UM\r\n", "PAGINA DOIS\r\n", "PAGINA TRES\r\n"};
};

// The digit after "não pode ser aberto" follows the index that failed. An empty .IAP gives 1 even
// beside a good .IAPS, a short .IAPS gives 2, and an empty .IAPX gives 3.
TEST_F(LocalFileSetTest, OpenFailuresGiveTheSystemsMessages) {
    // rfind with position 0 checks only that the message starts with the path and "Falha 2". The
    // rest of the system's text is left free.
    EXPECT_EQ(openError().rfind("Relatório não pode ser aberto: " + dat().string() + " Falha 2", 0),
              0u);
    writeFile(dat(), "");
    EXPECT_EQ(openError(), "Relatório não pode ser aberto: " + dat().string() + " Arquivo Vazio");

    auto offsets = writeData(dat(), pages);
    EXPECT_EQ(openError(), "Índice de página não encontrado para o relatório: " + dat().string());
    writeFile(with(".IAP"), "");
    writeFile(with(".IAPS"), index64(offsets));
    EXPECT_EQ(openError(), "Índice de página não pode ser aberto 1");
    writeFile(with(".IAP"), index32(offsets));
    writeFile(with(".IAPS"), "1234567");  // less than one entry
    EXPECT_EQ(openError(), "Índice de página não pode ser aberto 2");
    fs::remove(with(".IAPS"));
    writeFile(with(".IAPX"), "");
    EXPECT_EQ(openError(), "Índice de página não pode ser aberto 3");
}

// With all three indexes present, .IAPX wins with three pages, and the definition's flags and
// index field apply. Without it, .IAPS wins over the one-entry .IAP with two pages. The defaults
// then return: report133CC off, comprimeBrancos on and no index fields.
TEST_F(LocalFileSetTest, IapxWinsAndBringsTheHeaderFlags) {
    auto offsets = writeData(dat(), pages);
    writeFile(with(".IAP"), index32({offsets[0]}));
    writeFile(with(".IAPS"), index64({offsets[0], offsets[1]}));
    writeFile(with(".IAPX"), index64(offsets));
    ReportDefinition definition;
    definition.hasHeaderRecord = true;
    definition.lineFormat = 1;
    definition.blankCompression = false;
    IndexField field;
    field.name = "CONTA";
    definition.indexFields.push_back(field);
    writeFile(folder.path() / "VENDASDfn.Dfn", encodeReportDefinition(definition));

    auto set = LocalFileSet::open(dat());
    ASSERT_TRUE(set.ok()) << set.error().message;
    EXPECT_EQ((*set)->pageCount(), 3);
    EXPECT_TRUE((*set)->flags().pagina64);
    EXPECT_TRUE((*set)->flags().report133CC);
    EXPECT_FALSE((*set)->flags().comprimeBrancos);
    EXPECT_EQ((*set)->defChave().cell(1, DefChave::kColumnName), "CONTA");

    fs::remove(with(".IAPX"));
    auto iaps = LocalFileSet::open(dat());
    ASSERT_TRUE(iaps.ok());
    EXPECT_EQ((*iaps)->pageCount(), 2);
    EXPECT_FALSE((*iaps)->flags().report133CC);
    EXPECT_TRUE((*iaps)->flags().comprimeBrancos);
    EXPECT_EQ((*iaps)->defChave().fieldCount(), 0u);
}

// Companion names are matched regardless of case, so "vendas.iap" serves "VENDAS.DAT".
TEST_F(LocalFileSetTest, CompanionFilesAreFoundInAnyCase) {
    fs::path data = folder.path() / "VENDAS.DAT";
    auto offsets = writeData(data, pages);
    writeFile(folder.path() / "vendas.iap", index32(offsets));
    auto set = LocalFileSet::open(data);
    ASSERT_TRUE(set.ok()) << set.error().message;
    EXPECT_EQ((*set)->pageCount(), 3);
}

// The last page's extent ends at the data file's size, so readCompressedPage returns everything
// from its offset to the end. startEntry shows the raw entry: 0 from a 32-bit index, and -1 from a
// 64-bit one, whose entries hold the offset minus one.
TEST_F(LocalFileSetTest, ExtentsOfBothIndexWidthsReachTheEndOfTheData) {
    auto offsets = writeData(dat(), pages);
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(dat()));
    for (bool wide : {false, true}) {
        fs::remove(with(".IAP"));
        fs::remove(with(".IAPS"));
        writeFile(with(wide ? ".IAPS" : ".IAP"), wide ? index64(offsets) : index32(offsets));
        auto set = LocalFileSet::open(dat());
        ASSERT_TRUE(set.ok());
        auto first = (*set)->extent(1);
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(first->position, 0);
        EXPECT_EQ(first->startEntry, wide ? -1 : 0);
        auto last = (*set)->extent(3);
        ASSERT_TRUE(last.ok());
        EXPECT_EQ(last->position, offsets[2]);
        EXPECT_EQ(last->endEntry, size);
        std::string compressed;
        ASSERT_TRUE((*set)->readCompressedPage(3, compressed).ok());
        EXPECT_EQ(static_cast<std::int64_t>(compressed.size()), size - offsets[2]);
    }
}

// 3 000 000 001 needs more than 32 bits. seekp past the end leaves a hole, so the file does not
// need three gigabytes of written bytes.
TEST_F(LocalFileSetTest, OffsetsBeyondTwoGigabytesAreHonouredExactly) {
    // A sparse data file: page 1 at 0, page 2 at 3 000 000 001.
    const std::int64_t far = 3'000'000'001;
    std::string one = common::deflateZlib("UM\r\n");
    std::string two = common::deflateZlib("DOIS\r\n");
    {
        std::ofstream out(dat(), std::ios::binary);
        out << one;
        out.seekp(far);
        out << two;
    }
    // index64 stores far minus one, so the read must add one back to land exactly on page 2.
    writeFile(with(".IAPS"), index64({0, far}));
    auto set = LocalFileSet::open(dat());
    ASSERT_TRUE(set.ok());
    auto extent = (*set)->extent(2);
    ASSERT_TRUE(extent.ok());
    EXPECT_EQ(extent->position, far);
    std::string compressed;
    ASSERT_TRUE((*set)->readCompressedPage(2, compressed).ok());
    EXPECT_EQ(compressed, two);
    EXPECT_EQ((*set)->inflateErrorMessage(2, "data error"), "Erro de descompressão da página...");
}

// Page 2's entry points past the end, before the start, past its successor (a negative size), or
// at the largest int64. Each read must fail with a message rather than read bytes.
TEST_F(LocalFileSetTest, DamagedIndexEntriesGiveAMessageNotARead) {
    auto offsets = writeData(dat(), pages);
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(dat()));
    struct Case {
        std::vector<std::int64_t> entries;
        const char* message;
    } cases[] = {
        {{0, size + 100, offsets[2]}, "aponta para fora"},
        {{0, -50, offsets[2]}, "aponta para fora"},
        {{0, offsets[2], offsets[1]}, "tamanho inválido"},
        {{0, std::numeric_limits<std::int64_t>::max(), offsets[2]}, "aponta para fora"},
    };
    for (const Case& c : cases) {
        writeFile(with(".IAPS"), index64(c.entries));
        auto set = LocalFileSet::open(dat());
        ASSERT_TRUE(set.ok());
        // Starting from "junk" shows that a failed read empties the buffer.
        std::string compressed = "junk";
        auto read = (*set)->readCompressedPage(2, compressed);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
        EXPECT_TRUE(compressed.empty());
    }
}

// The second page is the first page's stream cut by three bytes, so inflating it fails with zlib's
// "buffer error". PaginaNormal shows the page with its blank run expanded.
TEST_F(LocalFileSetTest, DocumentDecodesPagesAndReportsInflateErrors) {
    auto session = StoreSession::create(folder.path());
    ASSERT_TRUE(session.ok());
    std::string good = common::deflateZlib(
        "1A\x83"
        "B\r\n0C\r\n");
    std::string bad = good.substr(0, good.size() - 3);
    writeFile(dat(), good + bad);
    ReportDefinition definition;
    definition.hasHeaderRecord = true;
    definition.lineFormat = 1;
    definition.blankCompression = true;
    writeFile(folder.path() / "VENDASDfn.Dfn", encodeReportDefinition(definition));
    // Page 2 starts at good.size(), where the cut copy begins. index64 subtracts the one the .IAPX
    // format expects.
    writeFile(with(".IAPX"), index64({0, static_cast<std::int64_t>(good.size())}));

    auto document = ReportDocument::open(dat(), *session);
    ASSERT_TRUE(document.ok()) << document.error().message;
    ASSERT_TRUE(document->GetPaginaDoRel(1, false).ok());
    // With false, PaginaAcertada applies carriage control: each control column becomes a blank,
    // and the "0" line gets an empty line before it. With true, the page stays as PaginaNormal.
    EXPECT_EQ(document->PaginaNormal(), "1A   B\r\n0C\r\n");
    EXPECT_EQ(document->PaginaAcertada(), " A   B\r\n\r\n C\r\n");
    ASSERT_TRUE(document->GetPaginaDoRel(1, true).ok());
    EXPECT_EQ(document->PaginaAcertada(), "1A   B\r\n0C\r\n");

    // A failed page leaves both buffers empty, so nothing from page 1 lingers.
    auto failed = document->GetPaginaDoRel(2, false);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "Erro de descompressão da página...buffer error");
    EXPECT_TRUE(document->PaginaAcertada().empty());
    EXPECT_TRUE(document->PaginaNormal().empty());
}

}  // namespace
}  // namespace vellumark::store
