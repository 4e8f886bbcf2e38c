// The connect string a data link file gives: any bytes must give a target or the system's
// message, and a file that is not private to its owner never passes a password on, whatever
// quotes or braces its values hold. The first byte says whether the file is private.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/connection_target.h"

namespace {

std::string upper(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Keys as an ODBC driver manager reads them: ';'-separated, a value braced with "}}" inside.
std::vector<std::string> odbcKeys(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t equals = text.find_first_of("=;", i);
        if (equals == std::string_view::npos || text[equals] == ';') {
            keys.push_back(upper(text.substr(i, equals - i)));
            if (equals == std::string_view::npos) break;
            i = equals + 1;
            continue;
        }
        keys.push_back(upper(text.substr(i, equals - i)));
        i = equals + 1;
        if (i < text.size() && text[i] == '{') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        }
        std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return keys;
}

// Keys of libpq's key='value' form, backslash escaping inside quotes.
std::vector<std::string> libpqKeys(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t equals = text.find('=', i);
        if (equals == std::string_view::npos) break;
        keys.push_back(upper(text.substr(i, equals - i)));
        i = equals + 1;
        if (i < text.size() && text[i] == '\'') {
            ++i;
            while (i < text.size() && text[i] != '\'') i += text[i] == '\\' ? 2 : 1;
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ') ++i;
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::catalog;
    if (size == 0) return 0;
    const bool ownerOnly = (data[0] & 1) != 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto link = parseDataLink(bytes);
    if (!link) return 0;
    DataLinkFile file{std::move(*link), "/arquivo/config/Vellumark.udl", ownerOnly};
    auto target = connectionTargetFor(file, std::chrono::seconds(15));
    if (!target || ownerOnly) return 0;
    const std::vector<std::string> keys = target->backend == Backend::kOdbc
                                              ? odbcKeys(target->connectString)
                                              : libpqKeys(target->connectString);
    if (target->backend == Backend::kSqlite) return 0;
    for (const std::string& key : keys) {
        if (key == "PWD" || key == "PASSWORD") __builtin_trap();
    }
    return 0;
}
