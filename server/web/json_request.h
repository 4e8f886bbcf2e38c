#pragma once
// Request bodies of the web API: JSON objects of bounded size and nesting, read field by
// field with their types checked. Outside input: nothing here trusts a byte of it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/common/result.h"

namespace vellumark::server::web {

inline constexpr std::size_t kMaxJsonBodyBytes = std::size_t{64} * 1024;
inline constexpr int kMaxJsonDepth = 16;

// The object `body` holds; an error (its message for the client) for anything else: too
// large, too deep, not UTF-8 JSON, or not an object.
common::Result<nlohmann::json> parseJsonObject(std::string_view body);

// Fields of a parsed object: nothing when missing or of another type.
std::optional<std::string> stringField(const nlohmann::json& object, const char* name);
std::optional<std::int64_t> integerField(const nlohmann::json& object, const char* name);
std::optional<bool> boolField(const nlohmann::json& object, const char* name);

// A whole number in [low, high] written in decimal digits alone (query parameters).
std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high);

}  // namespace vellumark::server::web
