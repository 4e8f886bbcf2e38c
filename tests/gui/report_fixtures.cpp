/*
 * Builds report files for the window tests by feeding pages of lines through the store's
 * ReportWriter, and generates numbered page text to feed it. Any failure of the writer ends the
 * test run through qFatal instead of returning an error, so callers always receive the path of a
 * finished data file.
 */
#include "tests/gui/report_fixtures.h"

#include <QtTest>

namespace vellumark::gui {

std::filesystem::path archiveReport(const std::filesystem::path& folder, const std::string& name,
                                    const std::vector<PageLines>& pages,
                                    store::ArchiveOptions options) {
    // The data file takes the upper-case .DAT suffix inside the folder, and that path is what the
    // function returns.
    const std::filesystem::path data = folder / (name + ".DAT");
    auto writer = store::ReportWriter::create(data, std::move(options));
    if (!writer) qFatal("archiver: %s", writer.error().message.c_str());
    for (const PageLines& page : pages) {
        for (const std::string& line : page) {
            if (!(*writer)->addLine(line)) qFatal("archiver could not add a line");
        }
        // endPage is called after every page's lines, so a page with no lines is still closed as a
        // page.
        if (!(*writer)->endPage()) qFatal("archiver could not end a page");
    }
    if (!(*writer)->finish()) qFatal("archiver could not finish");
    return data;
}

std::vector<PageLines> numberedPages(int count, int linesPerPage) {
    std::vector<PageLines> pages(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        for (int k = 0; k < linesPerPage; ++k) {
            // Page and line numbers are one-based: page index 0 with line index 2 gives "PAGINA 1
            // LINHA 3".
            pages[static_cast<std::size_t>(p)].push_back("PAGINA " + std::to_string(p + 1) +
                                                         " LINHA " + std::to_string(k + 1));
        }
    }
    return pages;
}

}  // namespace vellumark::gui
