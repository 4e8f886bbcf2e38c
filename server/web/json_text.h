#pragma once
// JSON written straight into one buffer, for answers sent so often that building a document
// tree first would cost more than the page behind them.
#include <string>
#include <string_view>

namespace vellumark::server::web {

// Appends the archive's Windows-1252 `cp1252` to `out` as a quoted, escaped UTF-8 JSON string.
void appendJsonText(std::string& out, std::string_view cp1252);

}  // namespace vellumark::server::web
