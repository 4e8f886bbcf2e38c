// Designed form files come from beside the report: any bytes must read or fail cleanly, and
// whatever reads must write back and place lines without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/render/form_file.h"
#include "core/render/form_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::render;
    auto page = readForm(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!page.ok()) return 0;
    if (!readForm(writeForm(*page)).ok()) std::abort();
    DisplayLineOptions carriageControl;
    carriageControl.report133CC = true;
    PageDisplayLines lines = buildDisplayLines("1abc\r\nAdef\r\n-ghi\r\n0jkl\r\n", carriageControl);
    (void)placeLinesOnForm(lines, *page, FormOverlayInput{true, makeFont("Courier New", 8), 100});
    return 0;
}
