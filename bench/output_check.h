#pragma once
// Whether a timed run left the file it was asked for. A converter can exit 0 and write
// nothing (a missing filter, a pipeline whose first program failed), so a ratio is printed
// only when both sides' outputs are there and of their kind (a zip, a PDF with pages).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vellumark::bench {

enum class OutputKind { kAny, kZip, kPdf };

// `text` as one single-quoted shell word.
inline std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// `pipeline` run by bash so that a failure anywhere in it, not only in its last program, is
// its exit status.
inline std::string failingAnywhere(const std::string& pipeline) {
    return "bash -o pipefail -c " + shellQuoted(pipeline);
}

// The pages of `pdf` as pdfinfo reads them, 0 when it cannot. ps2pdf turns empty input into
// a well-formed PDF of one blank page, so a reference is held to the report's page count.
inline long pdfPages(const std::filesystem::path& pdf) {
    const std::string command = "pdfinfo " + shellQuoted(pdf.string()) + " 2>/dev/null";
    std::FILE* info = ::popen(command.c_str(), "r");
    if (info == nullptr) return 0;
    std::array<char, 512> line{};
    long pages = 0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), info) != nullptr) {
        if (std::sscanf(line.data(), "Pages: %ld", &pages) == 1) break;
    }
    while (std::fgets(line.data(), static_cast<int>(line.size()), info) != nullptr) {
    }
    return ::pclose(info) == 0 ? pages : 0;
}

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
    const bool marked = in.gcount() == static_cast<std::streamsize>(magic.size()) &&
                        std::string_view(head.data(), head.size()) == magic;
    return marked && (kind != OutputKind::kPdf || pdfPages(file) > 0);
}

// A stale output of an earlier run must not pass for this run's.
inline void removeStale(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace vellumark::bench
