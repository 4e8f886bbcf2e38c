// Report store figures, as ratios against references measured in this run:
//  - open + first page of a ~1 GB report against a ~1 MB one (opening reads nothing
//    proportional to the report);
//  - decoding every page of the large report against a loop that only reads and inflates
//    the same zlib streams (one page at a time, as the window reads; then through the
//    page-range reader on one thread and on its pool);
//  - `vellumark-cli page REPORT all --raw` end to end, on one thread and on the pool, against
//    the same zlib loop, with the program's peak memory; and as processes against the C loop
//    bench_zlib_loop run as one, in turns.
// Usage: bench_store DATA_FOLDER (the large report is made there once and reused).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "core/common/private_directory.h"
#include "core/store/local_file_set.h"
#include "core/store/page_decoder.h"
#include "core/store/page_range_reader.h"
#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::CliRun;
using bench::runCli;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Pages of a bank listing whose numbers are random, so that a page stays about 10 KB once
// compressed: ~100 000 pages make ~1 GB.
void makeReport(const fs::path& dat, int pages) {
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIaps;
    options.compressionLevel = 1;
    auto writer = store::ReportWriter::create(dat, options).value();
    std::mt19937 random(42);
    std::string line;
    for (int p = 1; p <= pages; ++p) {
        line.assign("BANCO DEMONSTRACAO S.A.          MOVIMENTO DIARIO          PAGINA ");
        line.append(std::to_string(p));
        writer->addLine(line).value();
        for (int l = 0; l < 240; ++l) {
            line.assign(1, ' ');
            for (int k = 0; k < 8; ++k) {
                line.append(std::to_string(random() % 100000000));
                line.append(1 + random() % 6, ' ');
            }
            writer->addLine(line).value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
}

fs::path ensureReport(const fs::path& folder, const std::string& name, int pages) {
    fs::path dat = folder / (name + ".DAT");
    fs::path done = folder / (name + ".complete");
    if (!fs::exists(done)) {
        std::cout << "making " << dat << " (" << pages << " pages)..." << std::flush;
        auto start = Clock::now();
        makeReport(dat, pages);
        std::ofstream(done) << pages;
        std::cout << " " << seconds(start) << " s\n";
    }
    return dat;
}

// Median time of opening a report and reading its first page.
double openAndFirstPage(const fs::path& dat, store::StoreSession& session) {
    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
        auto start = Clock::now();
        auto document = store::ReportDocument::open(dat, session).value();
        document.GetPaginaDoRel(1, false).value();
        times.push_back(seconds(start));
    }
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    return times[50];
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Reads each page's stream through the index and inflates it with zlib alone.
class ReferenceReader {
  public:
    explicit ReferenceReader(const fs::path& dat)
        : set_(store::LocalFileSet::open(dat).value()), out_(1 << 20) {
        inflateInit(&z_);
    }
    ~ReferenceReader() { inflateEnd(&z_); }

    std::int64_t page(std::int32_t p) {
        set_->readCompressedPage(p, compressed_).value();
        inflateReset(&z_);
        z_.next_in = reinterpret_cast<Bytef*>(compressed_.data());
        z_.avail_in = static_cast<uInt>(compressed_.size());
        std::int64_t bytes = 0;
        for (int rc = Z_OK; rc == Z_OK;) {
            z_.next_out = out_.data();
            z_.avail_out = static_cast<uInt>(out_.size());
            rc = inflate(&z_, Z_NO_FLUSH);
            bytes += static_cast<std::int64_t>(out_.size() - z_.avail_out);
        }
        return bytes;
    }

  private:
    std::unique_ptr<store::LocalFileSet> set_;
    std::vector<unsigned char> out_;
    std::string compressed_;
    z_stream z_{};
};

struct PassTimes {
    double reference = 0, inflateOnly = 0, decode = 0;
    std::int64_t inflatedBytes = 0, decodedBytes = 0;
};

// The three loops take turns over the same slices of pages, so that whatever else runs on
// the machine weighs on all of them alike.
PassTimes decodeEveryPage(const fs::path& dat, store::StoreSession& session) {
    ReferenceReader reference(dat);
    auto document = store::ReportDocument::open(dat, session).value();
    std::string inflated;
    PassTimes t;
    const std::int32_t pages = document.Paginas();
    for (std::int32_t first = 1; first <= pages; first += 500) {
        const std::int32_t last = std::min(pages, first + 499);
        auto start = Clock::now();
        for (std::int32_t p = first; p <= last; ++p) t.inflatedBytes += reference.page(p);
        t.reference += seconds(start);
        start = Clock::now();
        for (std::int32_t p = first; p <= last; ++p) document.inflatedPage(p, inflated).value();
        t.inflateOnly += seconds(start);
        start = Clock::now();
        for (std::int32_t p = first; p <= last; ++p) {
            document.GetPaginaDoRel(p, false).value();
            t.decodedBytes += static_cast<std::int64_t>(document.PaginaAcertada().size());
        }
        t.decode += seconds(start);
    }
    return t;
}

// The zlib loop over every page, timed whole.
double referencePass(const fs::path& dat, std::int64_t& inflatedBytes) {
    ReferenceReader reference(dat);
    auto set = store::LocalFileSet::open(dat).value();
    inflatedBytes = 0;
    auto start = Clock::now();
    for (std::int32_t p = 1; p <= set->pageCount(); ++p) inflatedBytes += reference.page(p);
    return seconds(start);
}

// Every page through the range reader, decoded as `page --raw` decodes it.
double rangePass(const fs::path& dat, store::StoreSession& session, unsigned threads) {
    auto document = store::ReportDocument::open(dat, session).value();
    const store::ReportFlags flags = document.flags();
    store::PageRangeOptions options;
    options.threads = threads;
    options.prepare = [flags](store::RangePage& page) -> common::Status {
        thread_local std::string scratch;
        store::decodePageText(page.bytes, flags.comprimeBrancos, flags.report133CC, false,
                              page.text, scratch);
        return common::Ok{};
    };
    std::int64_t bytes = 0;
    auto start = Clock::now();
    store::readPageRange(document, 1, document.Paginas(), options, [&](store::RangePage& page) {
        bytes += static_cast<std::int64_t>(page.text.size());
        return true;
    });
    const double elapsed = seconds(start);
    if (bytes == 0) std::cerr << "range pass decoded nothing\n";
    return elapsed;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_store DATA_FOLDER\n";
        return 2;
    }
    fs::path folder = argv[1];
    fs::create_directories(folder);
    fs::path large = ensureReport(folder, "LARGE", 100000);
    fs::path small = ensureReport(folder, "SMALL", 100);
    auto session = store::StoreSession::create().value();
    std::cout << "large report: " << fs::file_size(large) / 1e6
              << " MB, small report: " << fs::file_size(small) / 1e6 << " MB\n";

    double smallOpen = openAndFirstPage(small, session);
    double largeOpen = openAndFirstPage(large, session);
    std::cout << "open + first page: small " << smallOpen * 1e6 << " us, large " << largeOpen * 1e6
              << " us, ratio large/small " << largeOpen / smallOpen << " (goal <= 1.2)\n";

    {
        // Warms the page cache; the figures come from the second pass.
        ReferenceReader warm(large);
        auto set = store::LocalFileSet::open(large).value();
        for (std::int32_t p = 1; p <= set->pageCount(); ++p) warm.page(p);
    }
    resetPeakRss();
    long before = peakRssKb();
    PassTimes t = decodeEveryPage(large, session);
    long peak = peakRssKb();
    const double mb = static_cast<double>(t.inflatedBytes) / 1e6;
    std::cout << "decode every page (" << mb << " MB inflated, " << t.decodedBytes / 1e6
              << " MB decoded):\n"
              << "  reference read + inflate " << mb / t.reference << " MB/s\n"
              << "  inflatedPage             " << mb / t.inflateOnly << " MB/s, ratio "
              << t.reference / t.inflateOnly << "\n"
              << "  GetPaginaDoRel           " << mb / t.decode << " MB/s, ratio "
              << t.reference / t.decode << " (goal >= 0.8)\n";
    std::cout << "peak memory of the decode pass: " << peak / 1024.0 << " MB (at its start "
              << before / 1024.0 << " MB; goal < 64 MB)\n";

    // Whole passes from here on; the zlib loop runs first and last and its mean is the
    // reference, so a change of load during the run shows as a gap between the two.
    const unsigned pool = store::PageRangeOptions::defaultThreads();
    std::int64_t inflated = 0;
    const double referenceBefore = referencePass(large, inflated);
    const double rangeOne = rangePass(large, session, 0);
    const double rangePool = rangePass(large, session, pool);
    const common::PrivateDirectory home = common::PrivateDirectory::create().value();
    const std::string report = large.string();
    const CliRun cliOne = runCli({"page", report, "all", "--raw", "--threads", "0"}, home.path());
    const CliRun cliPool = runCli({"page", report, "all", "--raw"}, home.path());
    const double referenceAfter = referencePass(large, inflated);
    const double reference = (referenceBefore + referenceAfter) / 2;
    auto ratio = [&](double time) { return reference / time; };
    std::cout << "whole passes (" << pool << " threads in the pool; load " << loadAverage()
              << "):\n"
              << "  zlib loop                " << referenceBefore << " s before, " << referenceAfter
              << " s after\n"
              << "  range reader, 1 thread   ratio " << ratio(rangeOne) << "\n"
              << "  range reader, pool       ratio " << ratio(rangePool) << "\n"
              << "  page all --raw, 1 thread ratio " << ratio(cliOne.seconds) << ", peak "
              << cliOne.peakKb / 1024.0 << " MB" << (cliOne.ok ? "" : " (FAILED)")
              << " (goal >= 0.8)\n"
              << "  page all --raw, pool     ratio " << ratio(cliPool.seconds) << ", peak "
              << cliPool.peakKb / 1024.0 << " MB" << (cliPool.ok ? "" : " (FAILED)")
              << " (goal >= 1.5, <= 64 MB)\n";
    auto loop = [&] { return bench::runProgram(VELLUMARK_ZLIB_LOOP_PATH, {report}, home.path()); };
    const bench::PairedRatio processOne = bench::pairedRatio(loop, [&] {
        return runCli({"page", report, "all", "--raw", "--threads", "0"}, home.path());
    });
    const bench::PairedRatio processPool = bench::pairedRatio(loop, [&] {
        return runCli({"page", report, "all", "--raw"}, home.path());
    });
    auto processRatio = [](const bench::PairedRatio& paired) {
        return paired.ratio == 0 ? std::string("a run failed, no ratio")
                                 : "ratio " + std::to_string(paired.ratio);
    };
    std::cout << "processes against the C zlib loop (median of 3 pairs):\n"
              << "  page all --raw, 1 thread " << processRatio(processOne) << " (goal >= 1.3)\n"
              << "  page all --raw, pool     " << processRatio(processPool) << " (goal >= 2.0)\n";
    return cliOne.ok && cliPool.ok && processOne.ratio > 0 && processPool.ratio > 0 ? 0 : 1;
}
