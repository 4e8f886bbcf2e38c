#pragma once
// Times in the catalogue's session tables: UTC as "YYYY-MM-DD HH:MM:SS", which sorts as it
// compares, so every server on a shared catalogue reads the same instant.
#include <chrono>
#include <optional>
#include <string>

namespace vellumark::server {

std::string timeText(std::chrono::system_clock::time_point when);
// Nothing for text that is not exactly that shape.
std::optional<std::chrono::system_clock::time_point> parseTime(const std::string& text);

}  // namespace vellumark::server
