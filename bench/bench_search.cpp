// Search figures, as ratios against references measured in this run:
//  - a one-condition equality query over a 1 000 000-row index table, and A AND B over two
//    such tables, against a plain shapelib scan reading all four columns of every record;
//  - finding a text that is in no page of a 100 000-page report against a single-thread loop
//    that inflates each page with zlib and searches it with memmem: in this process, and
//    `vellumark-cli find` run as a process against the C loop bench_memmem_loop run as one;
//  - peak memory after each.
// Usage: bench_search DATA_FOLDER (the tables and the report are made there once and reused).
#include <shapefil.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "bench/cli_run.h"
#include "core/common/interaction.h"
#include "core/common/private_directory.h"
#include "core/render/page_lines.h"
#include "core/search/index_table.h"
#include "core/search/query_runner.h"
#include "core/search/text_find.h"
#include "core/store/index_table_writer.h"
#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One million index rows at ten a page fill pages 1 to 100 000, the same page count as kPages
// gives the report.
constexpr int kRows = 1000000;
constexpr int kPages = 100000;

// Wall-clock seconds since `since`, on the steady clock so clock changes do not skew a figure.
double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives megabytes; it is the peak of the
// whole process so far, so a later call also covers every earlier phase.
long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Tables A and B differ only by name: the same type, column and width.
store::IndexField field(const std::string& name) {
    store::IndexField f;
    f.name = name;
    f.type = "C";
    f.column = 2;
    f.width = 8;
    return f;
}

// Values C000000..C000999 in turn, ten rows a page: an equality hits one row in a thousand.
void ensureTable(const fs::path& dat, const std::string& name, int shift) {
    // The file's existence alone decides reuse: a table already on disk is never rebuilt or
    // checked.
    fs::path table = search::IndexTable::expectedPath(dat, name);
    if (fs::exists(table)) return;
    std::cout << "making " << table << "..." << std::flush;
    auto start = Clock::now();
    auto writer = store::IndexTableWriter::create(dat, field(name)).value();
    char value[16];
    for (int i = 0; i < kRows; ++i) {
        // With shift 0, row 7 holds C000007; with shift 500 the same row holds C000507, so A =
        // C000007 and B = C000507 pick out the same 1 000 rows (i = 7, 1007, 2007, ...).
        std::snprintf(value, sizeof value, "C%06d", (i + shift) % 1000);
        // Row 12345 goes to page 1235 with the numbers 6 and 7; the ten rows of a page take 1..10
        // and 2..11.
        writer.addRow(value, i / 10 + 1, i % 10 + 1, i % 10 + 2).value();
    }
    writer.finish().value();
    std::cout << " " << seconds(start) << " s\n";
}

void ensureReport(const fs::path& dat) {
    // The marker is written only after finish succeeds, so an interrupted build is redone on the
    // next run.
    fs::path done = fs::path(dat).replace_extension(".complete");
    if (fs::exists(done)) return;
    std::cout << "making " << dat << "..." << std::flush;
    auto start = Clock::now();
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIaps;
    options.compressionLevel = 1;
    auto writer = store::ReportWriter::create(dat, options).value();
    for (int p = 1; p <= kPages; ++p) {
        writer
            ->addLine("BANCO DEMONSTRACAO S.A.     MOVIMENTO DIARIO     PAGINA " +
                      std::to_string(p))
            .value();
        // Each page is a header and 60 detail lines of CONTA, SALDO and digits, so the text XYZZY
        // is in no page and every search must read every page to the end.
        for (int l = 0; l < 60; ++l) {
            writer
                ->addLine(" CONTA " + std::to_string(p * 100 + l) + "   SALDO " +
                          std::to_string((p * 7919 + l * 104729) % 1000000) + ",00")
                .value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
    std::ofstream(done) << kPages;
    std::cout << " " << seconds(start) << " s\n";
}

// Reads the string column and the three integer columns of every record through shapelib, with no
// filtering, as the baseline the query times are divided by.
double plainScan(const fs::path& table) {
    auto start = Clock::now();
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    long sum = 0;
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i) {
        sum += std::strlen(DBFReadStringAttribute(dbf, i, 0));
        sum += DBFReadIntegerAttribute(dbf, i, 1) + DBFReadIntegerAttribute(dbf, i, 2) +
               DBFReadIntegerAttribute(dbf, i, 3);
    }
    DBFClose(dbf);
    double t = seconds(start);
    // The branch uses the sum, so the reads feed an observable result.
    if (sum == 42) std::cout << "";
    return t;
}

// Reads each page's compressed bytes at the extent the file set gives, inflates them into a 1 MiB
// buffer and searches for XYZZY, one page after another on this thread.
double inflateAndMemmem(const store::ReportDocument& document, const fs::path& dat) {
    auto start = Clock::now();
    std::ifstream data(dat, std::ios::binary);
    const store::LocalFileSet& set = *document.localFileSet();
    std::string compressed, page(1 << 20, '\0');
    long found = 0;
    for (int p = 1; p <= document.Paginas(); ++p) {
        auto extent = set.extent(p).value();
        compressed.resize(static_cast<std::size_t>(extent.length));
        data.seekg(extent.position);
        data.read(compressed.data(), extent.length);
        // Reset for every page: uncompress takes the buffer size in and leaves the inflated length
        // here, which bounds the memmem.
        uLongf size = page.size();
        uncompress(reinterpret_cast<Bytef*>(page.data()), &size,
                   reinterpret_cast<const Bytef*>(compressed.data()), compressed.size());
        found += memmem(page.data(), size, "XYZZY", 5) != nullptr;
    }
    double t = seconds(start);
    // The report holds no XYZZY, so any find here means the pages were not read as written.
    if (found != 0) std::cout << "unexpected find\n";
    return t;
}

// Prints each message and answers No to every yes/no/cancel question, so a find runs to its end
// without waiting on input.
class Quiet : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { std::cout << text << "\n"; }
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kNo; }
};

}  // namespace

// Runs in order: build or reuse the data, time the scan and the queries, time the in-process find,
// then compare the two programs as processes.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_search DATA_FOLDER\n";
        return 2;
    }
    fs::path folder = argv[1];
    fs::create_directories(folder);
    fs::path dat = folder / "BUSCA.DAT";
    ensureReport(dat);
    ensureTable(dat, "A", 0);
    ensureTable(dat, "B", 500);

    auto session = store::StoreSession::create().value();
    auto document = store::ReportDocument::open(dat, session).value();
    // defChave is a local of main, and the context keeps its address, so it must outlive every
    // query run through that context.
    const store::DefChave defChave = store::DefChave::fromIndexFields({field("A"), field("B")});
    search::QueryContext context{
        dat, &defChave, session.workDirectory(), search::DateFormat::dayMonthYear(), {}};

    // Both query ratios divide by this one scan of table A.
    const double scan = plainScan(search::IndexTable::expectedPath(dat, "A"));
    auto start = Clock::now();
    auto one = search::runQueryExpression("(A)", {{"A", "=", "C000007", ""}}, context).value();
    const double equality = seconds(start);
    start = Clock::now();
    auto both = search::runQueryExpression(
                    "AB*", {{"A", "=", "C000007", "AND"}, {"B", "=", "C000507", ""}}, context)
                    .value();
    // The AND query reads both tables, so its target is twice the single query's.
    const double conjunction = seconds(start);
    std::cout << "plain scan of 1 000 000 rows: " << scan << " s\n"
              << "equality query: " << one.size() << " hits, " << equality / scan
              << " x the scan (target <= 1.5)\n"
              << "A AND B: " << both.size() << " hits, " << conjunction / scan
              << " x one scan (target <= 3)\n"
              << "peak memory: " << peakMegabytes() << " MB (target < 64)\n";

    const double reference = inflateAndMemmem(document, dat);
    Quiet quiet;
    // On the calling thread alone, then with the page-range reader's workers.
    auto timeFind = [&](unsigned threads, std::string& message) {
        search::TextFind finder;
        const auto begin = Clock::now();
        auto outcome = finder.search(
            {"XYZZY"}, true, document.Paginas(), nullptr,
            search::documentPageReader(document, render::displayLineOptionsFor(document.flags()),
                                       threads, {"XYZZY", false}),
            quiet);
        message = outcome.message;
        return seconds(begin);
    };
    std::string message;
    // A ratio above 1 means find beat the inflate-and-memmem loop.
    const double single = timeFind(0, message);
    const double parallel = timeFind(store::PageRangeOptions::defaultThreads(), message);
    std::cout << "inflate + memmem over " << kPages << " pages: " << reference << " s\n"
              << "find on one thread (" << message << "): speed " << reference / single
              << " of the loop (target >= 0.8)\n"
              << "find with " << store::PageRangeOptions::defaultThreads()
              << " page-range workers: speed " << reference / parallel
              << " of the loop (target >= 1.5 on 2 cores)\n"
              << "peak memory: " << peakMegabytes() << " MB (target < 64)\n";

    // As the user runs it: the command against the C loop, both as processes, in turns.
    const common::PrivateDirectory home = common::PrivateDirectory::create().value();
    // runCli sends find's messages here; the lambda below reads them back to judge the run.
    const fs::path errors = home.path() / "find.err";
    auto loop = [&] {
        // The C loop from bench_memmem_loop, given the same report, text and private home as the
        // command.
        return bench::runProgram(VELLUMARK_MEMMEM_LOOP_PATH, {dat.string(), "XYZZY"}, home.path());
    };
    // A find of a text in no page ends in failure, saying that the search is through.
    auto find = [&] {
        bench::CliRun run = bench::runCli({"find", dat.string(), "XYZZY"}, home.path(), &errors);
        std::ifstream said(errors);
        const std::string message((std::istreambuf_iterator<char>(said)),
                                  std::istreambuf_iterator<char>());
        // Exit code 1 alone is not enough: the message must also say the search is through, or the
        // run counts as failed.
        run.ok = run.exitCode == 1 && message.find("Fim da pesquisa") != std::string::npos;
        return run;
    };
    // The loop is the reference side and find the measured side; a ratio of 0 marks a failed run.
    const bench::PairedRatio process = bench::pairedRatio(loop, find);
    std::cout << "vellumark-cli find as a process, against the C loop as a process (median of 3 "
                 "pairs): ";
    if (process.ratio == 0) {
        std::cout << "a run failed, no ratio\n";
        return 1;
    }
    std::cout << "speed " << process.ratio << " (goal >= 2.0), peak "
              << process.command.peakKb / 1024.0 << " MB (goal < 64)\n";
    return 0;
}
