#pragma once
// The frame's size between runs: "Frame.Cfg" in the user's settings folder holds the width and
// the height of the frame when it last closed, in pixels, one per line.
#include <QSize>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark::gui {

inline constexpr std::string_view kFrameSizeFile = "Frame.Cfg";
inline constexpr QSize kDefaultFrameSize{1024, 768};

// The size kept in the file's contents; nullopt when they hold no sensible size.
std::optional<QSize> parseFrameSize(std::string_view bytes);
std::string formatFrameSize(QSize size);

// The size a new frame opens at: the one kept in `file`, else kDefaultFrameSize, never larger
// than `available` (the screen's available size).
QSize initialFrameSize(const std::filesystem::path& file, QSize available);
// Keeps `size` in `file`; a failure only loses the size.
void saveFrameSize(const std::filesystem::path& file, QSize size);

}  // namespace vellumark::gui
