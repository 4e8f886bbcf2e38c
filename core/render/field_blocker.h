#pragma once
// The field-blocking hook: given a line's text and its number (from 1), returns the text to
// show. Empty means no blocking rules exist and the text shows as it is.
#include <functional>
#include <string>
#include <string_view>

namespace vellumark::render {

// Page text that leaves the program as data is refused while blocking rules exist.
inline constexpr std::string_view kExportBlockedMessage =
    "Você tem bloqueio de campos neste relatório, não poderá exportar dados...";
inline constexpr std::string_view kExtractionBlockedMessage =
    "Você tem bloqueio de campos neste relatório, não poderá extrair dados...";

using FieldBlocker = std::function<std::string(const std::string& line, int lineNumber)>;

inline std::string applyBlocking(const FieldBlocker& blocker, const std::string& line,
                                 int lineNumber) {
    return blocker ? blocker(line, lineNumber) : line;
}

}  // namespace vellumark::render
