#pragma once
// The field-blocking hook: given a line's text and its number (from 1), returns the text to
// show. Empty means no blocking rules exist and the text shows as it is.
#include <functional>
#include <string>

namespace vellumark::render {

using FieldBlocker = std::function<std::string(const std::string& line, int lineNumber)>;

inline std::string applyBlocking(const FieldBlocker& blocker, const std::string& line,
                                 int lineNumber) {
    return blocker ? blocker(line, lineNumber) : line;
}

}  // namespace vellumark::render
