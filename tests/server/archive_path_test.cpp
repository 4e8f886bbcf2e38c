// Where a client's path may lead: the file it resolves to, links followed, or nothing.
#include "server/archive_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/common/private_directory.h"

namespace vellumark::server {
namespace {

namespace fs = std::filesystem;

TEST(ArchivePath, APathLeadsToTheRegularFileItResolvesToInsideTheRoot) {
    auto temp = common::PrivateDirectory::create().value();
    const fs::path base = fs::canonical(temp.path());
    const fs::path root = base / "arquivo";
    fs::create_directories(root / "VENDAS");
    fs::create_directories(base / "fora");
    std::ofstream(root / "VENDAS" / "V01.DAT") << "x";
    std::ofstream(base / "fora" / "F01.DAT") << "x";
    fs::create_symlink(root / "VENDAS" / "V01.DAT", base / "fora" / "ATALHO.DAT");
    fs::create_symlink(base / "fora" / "F01.DAT", root / "VENDAS" / "SAIDA.DAT");
    fs::create_symlink(root / "VENDAS", base / "pasta");
    ASSERT_EQ(::mkfifo((root / "VENDAS" / "FIFO.DAT").c_str(), 0600), 0);

    struct Case {
        fs::path given;
        std::optional<fs::path> leadsTo;
    } cases[] = {
        {root / "VENDAS" / "V01.DAT", root / "VENDAS" / "V01.DAT"},
        {root / "VENDAS" / ".." / "VENDAS" / "V01.DAT", root / "VENDAS" / "V01.DAT"},
        {root.string() + "//VENDAS/./V01.DAT", root / "VENDAS" / "V01.DAT"},
        {base / "fora" / "ATALHO.DAT", root / "VENDAS" / "V01.DAT"},  // a link from outside in
        {base / "pasta" / "V01.DAT", root / "VENDAS" / "V01.DAT"},    // through a linked folder
        {root / "VENDAS" / "SAIDA.DAT", std::nullopt},                // a link from inside out
        {root / "VENDAS" / ".." / ".." / "fora" / "F01.DAT", std::nullopt},
        {root / "VENDAS", std::nullopt},               // a folder
        {root / "VENDAS" / "FIFO.DAT", std::nullopt},  // not a regular file
        {root / "VENDAS" / "V01.DAT/", std::nullopt},  // a file taken for a folder
        {root / "VENDAS" / "NADA.DAT", std::nullopt},  // missing
        {"VENDAS/V01.DAT", std::nullopt},              // relative
        {root, std::nullopt},                          // the root itself
    };
    // As text: the name a grant and the access check go by is the file's own, spelt one way.
    auto text = [](const std::optional<fs::path>& p) { return p ? p->string() : "(nada)"; };
    for (const Case& c : cases) {
        EXPECT_EQ(text(insideArchive(root, c.given.string())), text(c.leadsTo)) << c.given;
    }
}

}  // namespace
}  // namespace vellumark::server
