#include "server/web/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/common/cp1252.h"

namespace vellumark::server::web {
namespace {

// The page answer is written by hand; a browser must read every byte of the archive's text
// as the JSON library would have written it.
TEST(JsonText, EveryByteReadsBackAsTheLibraryWritesIt) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::vector<std::string> cases = {"",
                                            "PAGINA 1",
                                            "\"aspas\" e \\barra\\",
                                            "a\tb\r\n",
                                            "<script>alert(1)</script>",
                                            "Pre\xE7o \x80 10",
                                            all};
    for (const std::string& cp1252 : cases) {
        std::string written = "x";
        appendJsonText(written, cp1252);
        const std::string utf8 = common::cp1252ToUtf8(cp1252);
        EXPECT_EQ(written, "x" + nlohmann::json(utf8).dump()) << cp1252;
        EXPECT_EQ(nlohmann::json::parse(written.substr(1)).get<std::string>(), utf8);
    }
}

}  // namespace
}  // namespace vellumark::server::web
