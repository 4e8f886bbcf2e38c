// A designed form read from disk as the window reads it beside a report: any bytes must load
// or fail cleanly within the picture and object budget, and what loads must take lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/render/form_file.h"
#include "core/render/form_overlay.h"

namespace {

const std::filesystem::path& formPath() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("fuzz_form_file." + std::to_string(::getpid()) + ".dfb");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::render;
    {
        std::ofstream out(formPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto page = loadFormFile(formPath());
    if (!page.ok()) return 0;
    std::size_t pictures = 0;
    for (const Logo& logo : page->logos)
        if (logo.Picture) pictures += logo.Picture->rgba.size();
    if (pictures > kMaxFormPictureBytes) __builtin_trap();
    PageDisplayLines lines =
        buildDisplayLines("1abc\r\nAdef\r\n-ghi\r\n0jkl\r\n", {false, true, kWhite, false, {}});
    (void)placeLinesOnForm(lines, *page, FormOverlayInput{true, makeFont("Courier New", 8), 100});
    return 0;
}
