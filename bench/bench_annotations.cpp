// Annotation figures on a SQLite catalogue holding 100 000 notes and 10 000 drawings, each as a
// ratio against a reference measured on the same database in this run:
//  - the page check a report window runs after every page (the drawings and notes of one page,
//    for one user), against one bare indexed count on the notes table; and once more with the
//    page index dropped, to show what it is for;
//  - saving a full-page drawing (BMP, deflate, insert), against deflating the same BMP at zlib's
//    default level.
// Usage: bench_annotations DATA_FOLDER
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/bmp_file.h"
#include "core/annotations/page_check.h"
#include "core/annotations/stored_drawing.h"
#include "core/catalog/schema.h"
#include "core/common/zlib_stream.h"

namespace {

using namespace vellumark;
using namespace vellumark::annotations;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kReports = 100;
constexpr int kPages = 1000;
constexpr int kNotes = 100000;
constexpr int kDrawings = 10000;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + temporary.
std::string prefixed(const char* prefix, int number, const char* suffix = "") {
    std::string text(prefix);
    text.append(std::to_string(number)).append(suffix);
    return text;
}

ReportKey reportNumber(int r) {
    return {prefixed("R", r), prefixed("R", r, "01.DAT")};
}

// A letter page at 96 pixels per inch with a box and a few strokes, as a user draws them.
Bitmap fullPageDrawing() {
    Bitmap page = Bitmap::white(816, 1056);
    for (int x = 40; x < 700; ++x) page.at(x, 100) = page.at(x, 400) = 0xFF0000;
    for (int y = 100; y <= 400; ++y) page.at(40, y) = page.at(699, y) = 0xFF0000;
    for (int i = 0; i < 600; ++i) page.at(100 + i, 500 + i / 2) = 0x0000FF;
    return page;
}

void fill(soci::session& sql) {
    soci::transaction all(sql);
    // Notes made by the database from a counter: one per page of 100 reports of 1 000 pages,
    // written by 50 users, every other one public.
    sql << "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kNotes - 1) +
               ") INSERT INTO COMENTARIOSTXT (CODUSUARIO, CODREL, PATHREL, FLAGPUBLICO, PAGINA, "
               "COMENTARIOTXT) SELECT 'U' || (i % 50), 'R' || (i % 100), 'R' || (i % 100) || "
               "'01.DAT', CASE WHEN i % 2 = 0 THEN 'T' ELSE 'F' END, (i / 100) % 1000 + 1, "
               "'nota de auditoria ' || i FROM n";
    auto stored = compressDrawing(Bitmap::white(200, 100));
    std::mt19937 random(7);
    for (int i = 0; i < kDrawings; ++i) {
        soci::blob value(sql);
        value.write(0, stored->data(), stored->size());
        const std::string user = prefixed("U", i % 50), flag = i % 2 ? "F" : "T";
        const ReportKey key = reportNumber(static_cast<int>(random() % kReports));
        const int page = static_cast<int>(random() % kPages) + 1;
        sql << "INSERT INTO COMENTARIOSBIN (CODUSUARIO, CODREL, PATHREL, FLAGPUBLICO, PAGINA, "
               "COMENTARIOBIN) VALUES (:a, :b, :c, :d, :e, :f)",
            soci::use(user), soci::use(key.codRel), soci::use(key.pathRel), soci::use(flag),
            soci::use(page), soci::use(value);
    }
    all.commit();
}

std::vector<PageKey> randomPages(int count) {
    std::mt19937 random(42);
    std::vector<PageKey> pages;
    for (int i = 0; i < count; ++i) {
        pages.push_back({reportNumber(static_cast<int>(random() % kReports)),
                         static_cast<std::int32_t>(random() % kPages) + 1});
    }
    return pages;
}

// Seconds per page check; the rows seen are counted so nothing is optimised away.
double pageCheckCost(AnnotationRepository& repository, const std::vector<PageKey>& pages,
                     std::size_t& rowsSeen) {
    auto start = Clock::now();
    for (const PageKey& page : pages) {
        PageCheck check = checkPage(repository, page);
        if (check.failure) throw std::runtime_error(check.failure->message);
        rowsSeen += check.notes.size() + check.drawings.size();
    }
    return seconds(start) / static_cast<double>(pages.size());
}

void measure(const fs::path& program, soci::session& sql) {
    catalog::DatabaseConnection connection(catalog::kCatalogueDataLink,
                                           catalog::DataLinkFolders::standard(program));
    AnnotationRepository repository(connection, "U1");
    const std::vector<PageKey> pages = randomPages(2000);
    std::size_t rowsSeen = 0;
    (void)pageCheckCost(repository, randomPages(50), rowsSeen);  // warm the page cache
    rowsSeen = 0;
    const double check = pageCheckCost(repository, pages, rowsSeen);

    auto start = Clock::now();
    long long counted = 0, all = 0;
    for (const PageKey& page : pages) {
        sql << "SELECT COUNT(*) FROM COMENTARIOSTXT WHERE CODREL = :r AND PATHREL = :p AND "
               "PAGINA = :g",
            soci::into(counted), soci::use(page.report.codRel), soci::use(page.report.pathRel),
            soci::use(page.page);
        all += counted;
    }
    const double bare = seconds(start) / static_cast<double>(pages.size());

    sql << "DROP INDEX COMENTARIOSTXT_PAGINA";
    sql << "DROP INDEX COMENTARIOSBIN_PAGINA";
    std::size_t unindexedRows = 0;
    const std::vector<PageKey> few(pages.begin(), pages.begin() + 50);
    const double unindexed = pageCheckCost(repository, few, unindexedRows);

    std::cout << "page check: " << check * 1000 << " ms per page (target under 5 ms; " << rowsSeen
              << " visible rows on " << pages.size() << " pages) = " << check / bare
              << " x one bare indexed count (" << bare * 1000 << " ms, " << all
              << " rows counted); without the page index " << unindexed * 1000
              << " ms = " << unindexed / check << " x the indexed check\n";

    const Bitmap drawing = fullPageDrawing();
    double save = 1e9, compress = 1e9, insert = 1e9;
    std::size_t storedSize = 0;
    for (int round = 0; round < 5; ++round) {
        start = Clock::now();
        auto stored = compressDrawing(drawing);
        const double compressed = seconds(start);
        auto id = repository.addDrawing({reportNumber(1), 1}, true, *stored);
        if (!id) throw std::runtime_error(id.error().message);
        const double total = seconds(start);
        if (total < save) {
            save = total;
            compress = compressed;
            insert = total - compressed;
        }
        storedSize = stored->size();
    }
    const std::string bmp = encodeBmp(drawing).value();
    double reference = 1e9;
    for (int round = 0; round < 5; ++round) {
        start = Clock::now();
        std::string deflated = common::deflateZlib(bmp, 6);
        reference = std::min(reference, seconds(start));
        if (deflated.empty()) throw std::runtime_error("deflate failed");
    }
    std::cout << "full-page drawing save (" << drawing.width << "x" << drawing.height << ", "
              << bmp.size() << " BMP bytes stored in " << storedSize << "): " << save * 1000
              << " ms (target under 50 ms; building and deflating " << compress * 1000
              << " ms, insert " << insert * 1000 << " ms) = " << save / reference
              << " x deflating the BMP at the default level (" << reference * 1000 << " ms)\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_annotations DATA_FOLDER\n";
        return 2;
    }
    const fs::path program = fs::path(argv[1]) / "annotations";
    setenv("XDG_CONFIG_HOME", (program / "config").c_str(), 1);
    fs::remove_all(program);
    fs::create_directories(program);
    std::ofstream(program / catalog::kCatalogueDataLink, std::ios::binary)
        << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
        << "Provider=SQLite;Data Source=catalogo.db\r\n";
    soci::session sql(*soci::factory_sqlite3(),
                      "db=\"" + (program / "catalogo.db").string() + "\"");
    if (!catalog::createSchema(sql, catalog::DatabaseRole::kCatalogue)) {
        std::cerr << "schema creation failed\n";
        return 1;
    }
    fill(sql);
    measure(program, sql);
    return 0;
}
