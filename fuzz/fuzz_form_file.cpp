// A designed form read through its path as the window reads it beside a report: any bytes must
// load or fail cleanly within the picture and object budget, and what loads must take lines.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/render/form_file.h"
#include "core/render/form_overlay.h"

namespace {

// One file in memory for the whole fuzzing process, reached by a path as a form beside a
// report is: no file is written to disk or removed per input.
class FormFile {
  public:
    FormFile() : fd_(::memfd_create("fuzz_form_file.dfb", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    FormFile(const FormFile&) = delete;
    FormFile& operator=(const FormFile&) = delete;
    ~FormFile() { ::close(fd_); }

    const std::filesystem::path& holding(const std::uint8_t* data, std::size_t size) const {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t put = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (put <= 0) std::abort();
            done += static_cast<std::size_t>(put);
        }
        return path_;
    }

  private:
    int fd_;
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::render;
    static const FormFile file;
    auto page = loadFormFile(file.holding(data, size));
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
