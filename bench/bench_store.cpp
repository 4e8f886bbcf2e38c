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
double referencePass(const fs::path& dat, std::int64_t& inflatedBytes) {
    auto set = store::LocalFileSet::open(dat).value();
    std::vector<unsigned char> out(1 << 20);
    std::string compressed;
    z_stream z{};
    inflateInit(&z);
    inflatedBytes = 0;
    auto start = Clock::now();
    for (std::int32_t p = 1; p <= set->pageCount(); ++p) {
        set->readCompressedPage(p, compressed).value();
        inflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(compressed.data());
        z.avail_in = static_cast<uInt>(compressed.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            inflatedBytes += static_cast<std::int64_t>(out.size() - z.avail_out);
        }
    }
    double elapsed = seconds(start);
    inflateEnd(&z);
    return elapsed;
}

double decodePass(const fs::path& dat, store::StoreSession& session, std::int64_t& decodedBytes) {
    auto document = store::ReportDocument::open(dat, session).value();
    decodedBytes = 0;
    auto start = Clock::now();
    for (std::int32_t p = 1; p <= document.Paginas(); ++p) {
        document.GetPaginaDoRel(p, false).value();
        decodedBytes += static_cast<std::int64_t>(document.PaginaAcertada().size());
    }
    return seconds(start);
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

    std::int64_t referenceBytes = 0, decodedBytes = 0;
    referencePass(large, referenceBytes);  // warms the page cache for both passes
    double reference = referencePass(large, referenceBytes);
    resetPeakRss();
    long before = peakRssKb();
    double decode = decodePass(large, session, decodedBytes);
    long peak = peakRssKb();
    double referenceRate = static_cast<double>(referenceBytes) / reference;
    double decodeRate = static_cast<double>(referenceBytes) / decode;
    std::cout << "decode every page: reference inflate " << referenceRate / 1e6 << " MB/s, "
              << "GetPaginaDoRel " << decodeRate / 1e6 << " MB/s of inflated bytes ("
              << decodedBytes / 1e6 << " MB decoded), ratio " << decodeRate / referenceRate
              << " (goal >= 0.8)\n";
    std::cout << "peak memory of the decode pass: " << peak / 1024.0 << " MB (at its start "
              << before / 1024.0 << " MB; goal < 64 MB)\n";
    return 0;
}
