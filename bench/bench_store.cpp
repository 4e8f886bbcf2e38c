// Report store figures, as ratios against references measured in this run:
//  - open + first page of a ~1 GB report against a ~1 MB one (opening reads nothing
//    proportional to the report);
//  - decoding every page of the large report against a loop that only reads and inflates
//    the same zlib streams;
//  - peak memory of that pass.
// Usage: bench_store DATA_FOLDER (the large report is made there once and reused).
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/store/local_file_set.h"
#include "core/store/report_document.h"
#include "core/store/report_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
    return 0;
}
