#pragma once
// Report text is Windows-1252 bytes throughout core; these convert at the edges.
#include <string>
#include <string_view>

namespace vellumark::common {

std::string cp1252ToUtf8(std::string_view cp1252);
// Characters without a Windows-1252 form become '?'. Malformed UTF-8 bytes become '?' too.
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace vellumark::common
