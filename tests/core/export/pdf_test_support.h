/*
 * Builds PDF writers with fixed-pitch metrics, a fixed clock and a fixed zone, so saving the same
 * pages always gives the same bytes. pdfOfPages drives one writer per call, inflatedStreams walks
 * the saved bytes stream by stream, and SavedPdf puts bytes on disk so that run can pass the file
 * to qpdf and pdftotext.
 */
#pragma once
// Helpers for reading back what the PDF writer wrote: in-memory saves with a fixed date, the
// inflated content streams, and the outside checkers (qpdf, pdftotext) run on saved files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"
#include "core/export/pdf_converter.h"

namespace vellumark::exporting::testing {

// One metrics object shared by every writer these helpers make, living for the whole test program.
inline const render::FixedPitchFontMetrics kMetrics;

inline TDF6toPDFConverter makeWriter() {
    // Zone 180 with both flags set and this clock give the date D:20240506070809-03'00' that the
    // tests expect.
    TDF6toPDFConverter writer(kMetrics, TimeZoneInfo{true, true, 180},
                              [] { return DateTime{2024, 5, 6, 7, 8, 9}; });
    return writer;
}

inline std::string pdfOfPages(const std::vector<render::Page>& pages) {
    TDF6toPDFConverter writer = makeWriter();
    for (const render::Page& page : pages) {
        // Raising the limit by one before each add keeps any page from being dropped.
        writer.setMaxPages(writer.MaxPages() + 1);
        writer.AddDFPage(page);
    }
    std::ostringstream out;
    writer.SaveToStream(out);
    return out.str();
}

// The inflated data of every "stream" in document order.
inline std::vector<std::string> inflatedStreams(const std::string& pdf) {
    std::vector<std::string> streams;
    std::size_t at = 0;
    while ((at = pdf.find("/Length ", at)) != std::string::npos) {
        // The length is the number right after /Length; the data starts after the next stream CRLF
        // and must be followed by CRLF endstream.
        std::size_t length = std::stoul(pdf.substr(at + 8));
        std::size_t start = pdf.find("stream\r\n", at) + 8;
        std::string inflated;
        EXPECT_TRUE(
            common::inflateZlib(std::string_view(pdf).substr(start, length), inflated).ok());
        EXPECT_EQ(pdf.substr(start + length, 11), "\r\nendstream");
        streams.push_back(inflated);
        // Resuming after the data keeps compressed bytes from ever being searched for /Length.
        at = start + length;
    }
    return streams;
}

inline std::string run(const std::string& command, int* status = nullptr) {
    // Stderr is merged into the captured text; pclose as the deleter closes the pipe even if
    // appending throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
    // Releasing first keeps the deleter from closing the pipe a second time, and the status
    // returned is pclose's.
    int rc = pclose(pipe.release());
    if (status) *status = rc;
    return output;
}

class SavedPdf {
  public:
    explicit SavedPdf(const std::string& bytes)
        : dir_(std::move(common::PrivateDirectory::create().value())),
          path_(dir_.path() / "out.pdf") {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    const std::filesystem::path& path() const { return path_; }
    // qpdf's verdict; empty when the file passes without warnings.
    std::string qpdfProblems() const {
        int status = 0;
        // The path is put in single quotes for the shell.
        std::string out = run("qpdf --check '" + path_.string() + "'", &status);
        // A pass needs exit status 0, qpdf's no-errors line and no WARNING anywhere; otherwise the
        // whole output is returned for the failure message.
        return status == 0 &&
                       out.find("No syntax or stream encoding errors") != std::string::npos &&
                       out.find("WARNING") == std::string::npos
                   ? ""
                   : out;
    }
    // -layout keeps the spacing within a line, and - sends the text to standard output, which run
    // captures.
    std::string text() const { return run("pdftotext -layout '" + path_.string() + "' -"); }

  private:
    common::PrivateDirectory dir_;
    std::filesystem::path path_;
};

}  // namespace vellumark::exporting::testing
