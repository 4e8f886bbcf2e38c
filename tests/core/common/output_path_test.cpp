// The existing-file rule of new output files, over every kind of entry a path can hold.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/output_path.h"
#include "core/common/private_directory.h"

namespace vellumark::common {
namespace {

namespace fs = std::filesystem;

TEST(OutputPathTest, WhatIsThereStaysUnlessReplacedAndOnlyFilesAndLinksAreReplaced) {
    PrivateDirectory folder = PrivateDirectory::create().value();
    const fs::path dir = folder.path();
    std::ofstream(dir / "alvo.txt") << "guardado";
    std::ofstream(dir / "arquivo.pdf") << "antigo";
    fs::create_symlink(dir / "alvo.txt", dir / "ligacao.pdf");
    fs::create_symlink(dir / "nenhum.txt", dir / "solta.pdf");
    fs::create_directory(dir / "pasta.pdf");
    ASSERT_EQ(::mkfifo((dir / "fila.pdf").c_str(), 0600), 0);

    const std::string notAFile = " não é um arquivo comum.";
    struct Case {
        const char* name;
        std::string refused;           // without replace ("" : allowed)
        std::string refusedReplacing;  // with replace
    };
    const Case cases[] = {
        {"novo.pdf", "", ""},
        {"arquivo.pdf", "Arquivo já Existe", ""},
        {"ligacao.pdf", "Arquivo já Existe", ""},
        {"solta.pdf", "Arquivo já Existe", ""},
        {"pasta.pdf", "Arquivo já Existe", "O arquivo " + (dir / "pasta.pdf").string() + notAFile},
        {"fila.pdf", "Arquivo já Existe", "O arquivo " + (dir / "fila.pdf").string() + notAFile},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        for (bool replace : {false, true}) {
            const std::string& expected = replace ? c.refusedReplacing : c.refused;
            const Status checked = checkOutputPath(path, replace);
            EXPECT_EQ(checked ? "" : checked.error().message, expected) << c.name << replace;
        }
        const bool existed = fs::exists(fs::symlink_status(path));
        const Status made = makeWayForOutput(path, true);
        EXPECT_EQ(made ? "" : made.error().message, c.refusedReplacing) << c.name;
        // What may be replaced is gone; anything else is left as it was.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed && !made) << c.name;
    }
    std::ifstream kept(dir / "alvo.txt");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "guardado");  // the link went, never what it pointed at
}

}  // namespace
}  // namespace vellumark::common
