/*
 * Small fixed-format text helpers: zero padding with an overflow marker, blank removal, a reversed
 * ordinal comparison, and ASCII upper-casing.
 */
#include "core/common/text_routines.h"

namespace vellumark::common {

std::string zeroPadded(std::int64_t number, int width) {
    std::string digits = std::to_string(number);
    // A width of zero or less gives empty text whatever the number.
    if (width <= 0) return {};
    auto w = static_cast<std::size_t>(width);
    // Too many digits fills the whole width with asterisks instead of cutting the number.
    if (digits.size() > w) return std::string(w, '*');
    return std::string(w - digits.size(), '0') + digits;
}

std::string removeBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

int descendingOrder(const std::vector<std::string>& list, std::size_t a, std::size_t b) {
    // Ordinal means by unsigned byte value, which std::string::compare gives us.
    int order = list.at(a).compare(list.at(b));
    // The sign of compare is reversed: "B" against "A" gives -1, so "B" sorts first.
    if (order > 0) return -1;
    if (order < 0) return 1;
    return 0;
}

std::string upperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only ASCII a-z change; the bytes of accented UTF-8 letters are left as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace vellumark::common
