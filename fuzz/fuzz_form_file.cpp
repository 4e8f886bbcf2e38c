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

// One file per fuzzing process, removed when it ends.
class FormFile {
  public:
    FormFile()
        : path_(std::filesystem::temp_directory_path() /
                ("fuzz_form_file." + std::to_string(::getpid()) + ".dfb")) {}
    FormFile(const FormFile&) = delete;
    FormFile& operator=(const FormFile&) = delete;
    ~FormFile() {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& formPath() {
    static const FormFile file;
    return file.path();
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
    DisplayLineOptions options;
    options.report133CC = true;
    const PageDisplayLines lines = buildDisplayLines("1abc\r\nAdef\r\n-ghi\r\n0jkl\r\n", options);
    FormOverlayInput input;
    input.report133CC = true;
    input.viewHeight = 100;
    (void)placeLinesOnForm(lines, *page, input);
    return 0;
}
