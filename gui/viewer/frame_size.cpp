/*
 * Keeps the frame's size between runs as two decimal lines, width then height. `side` takes one
 * line off the front of the byte view and checks it, and `parseFrameSize` calls it twice, so the
 * width line must come first. `formatFrameSize` writes the same layout back with CRLF endings.
 * `initialFrameSize` falls back to the default size and fits it to the screen, and `saveFrameSize`
 * makes the folder and then writes the file.
 */
#include "gui/viewer/frame_size.h"

#include <charconv>

#include "core/common/small_file.h"

namespace vellumark::gui {
namespace {

constexpr int kSmallestSide = 200;
constexpr int kLargestSide = 100'000;

// Moves `bytes` past the first line and its newline, or to the end when there is none, and drops a
// trailing '\r'. The line counts only when all of it is a decimal int within [200, 100000]. For
// example, "1280\r\n768" yields 1280 and leaves "768"; "150" or "12a" yield nullopt.
std::optional<int> side(std::string_view& bytes) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int value = 0;
    auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (line.empty() || error != std::errc{} || last != line.data() + line.size() ||
        value < kSmallestSide || value > kLargestSide) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<QSize> parseFrameSize(std::string_view bytes) {
    const std::optional<int> width = side(bytes);
    const std::optional<int> height = side(bytes);
    if (!width || !height) return std::nullopt;
    return QSize(*width, *height);
}

std::string formatFrameSize(QSize size) {
    return std::to_string(size.width()) + "\r\n" + std::to_string(size.height()) + "\r\n";
}

QSize initialFrameSize(const std::filesystem::path& file, QSize available) {
    QSize size = kDefaultFrameSize;
    auto read = common::readSmallFile(file, 256, common::Links::kRefuse);
    if (read && *read) size = parseFrameSize((*read)->bytes).value_or(kDefaultFrameSize);
    // boundedTo takes the smaller value on each side, so a kept 2000x900 on an available 1920x1040
    // opens at 1920x900. An invalid `available` leaves the size as read.
    return available.isValid() ? size.boundedTo(available) : size;
}

void saveFrameSize(const std::filesystem::path& file, QSize size) {
    std::error_code error;
    // The error_code overload keeps a folder failure from throwing; the write then fails, and that
    // result is dropped as well.
    std::filesystem::create_directories(file.parent_path(), error);
    (void)common::writeSmallFile(file, formatFrameSize(size), common::Links::kRefuse);
}

}  // namespace vellumark::gui
