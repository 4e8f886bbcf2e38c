#pragma once
// Whether a timed run left the file it was asked for. A converter can exit 0 and write
// nothing (a missing filter, a pipeline whose first program failed), so a ratio is printed
// only when both sides' outputs are there and of their kind.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vellumark::bench {

enum class OutputKind { kAny, kZip, kPdf };

inline bool producedOutput(const std::filesystem::path& file, OutputKind kind) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0) return false;
    std::string_view magic;
    if (kind == OutputKind::kZip) magic = std::string_view("PK\x03\x04", 4);
    if (kind == OutputKind::kPdf) magic = "%PDF";
    if (magic.empty()) return true;
    std::array<char, 4> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), head.size());
    return in.gcount() == static_cast<std::streamsize>(magic.size()) &&
           std::string_view(head.data(), head.size()) == magic;
}

// A stale output of an earlier run must not pass for this run's.
inline void removeStale(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace vellumark::bench
