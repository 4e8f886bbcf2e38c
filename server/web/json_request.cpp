/*
 * Validates web request bodies and query numbers. parseJsonObject bounds size and nesting before
 * handing the text to nlohmann::json. The field readers return nothing for missing or mistyped
 * fields, and parseWholeNumber accepts only plain decimal digits within a range.
 */
#include "server/web/json_request.h"

#include <charconv>

namespace vellumark::server::web {
namespace {

// The deepest nesting of arrays and objects, counted outside strings, so that a body too
// deep is refused before the parser builds anything.
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    // Brackets inside strings are ignored, and a backslash skips the character after it. So in
    // {"a":"x]"} the ']' inside the string is not counted, while [[{}]] gives 3.
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

common::Result<nlohmann::json> parseJsonObject(std::string_view body) {
    using common::ErrorCode;
    // The size test comes first, so the depth scan never walks more than kMaxJsonBodyBytes.
    if (body.size() > kMaxJsonBodyBytes) {
        return common::makeError(
            ErrorCode::kInvalidArgument,
            "Pedido maior que o limite de " + std::to_string(kMaxJsonBodyBytes) + " bytes");
    }
    if (nestingDepth(body) > kMaxJsonDepth) {
        return common::makeError(ErrorCode::kInvalidArgument, "Pedido JSON aninhado demais");
    }
    // With exceptions off, malformed input yields a discarded value instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return common::makeError(ErrorCode::kInvalidArgument, "Pedido JSON inválido");
    }
    return parsed;
}

std::optional<std::string> stringField(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::int64_t> integerField(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    // Only integer JSON numbers qualify; 3.0 is stored as a float and gives nothing.
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

std::optional<bool> boolField(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high) {
    std::int64_t value = 0;
    // from_chars would accept a leading '-', so signs are refused here. Leading zeros are allowed,
    // so "007" reads as 7.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace vellumark::server::web
