// An output file is never written through a link at its path, whatever the open mode.
#include "core/export/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/common/private_directory.h"
#include "tests/core/export/file_text.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// Each case opens by the link's path in one mode, with the link's target either present or
// dangling; only kReplace is expected to open.
TEST(OutputFileTest, ALinkAtThePathIsNeverFollowed) {
    const std::string notAFile = " não é um arquivo comum.";
    struct Case {
        const char* name;
        OpenMode mode;
        bool dangling;
        bool opens;  // replacing puts a new file where the link was
    };
    const Case cases[] = {
        {"create over a link", OpenMode::kCreate, false, false},
        {"create over a dangling link", OpenMode::kCreate, true, false},
        {"replace a link", OpenMode::kReplace, false, true},
        {"replace a dangling link", OpenMode::kReplace, true, true},
        {"append through a link", OpenMode::kAppend, false, false},
        {"append through a dangling link", OpenMode::kAppend, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh directory, so links and targets from earlier cases never meet
        // later ones.
        common::PrivateDirectory folder = common::PrivateDirectory::create().value();
        const fs::path target = folder.path() / "alvo.txt";
        const fs::path link = folder.path() / "saida.txt";
        // Dangling cases skip writing the target, so the link points at nothing.
        if (!c.dangling) std::ofstream(target, std::ios::binary) << "guardado";
        fs::create_symlink(target, link);

        auto opened = OutputFile::open(link, c.mode);
        EXPECT_EQ(opened.ok(), c.opens) << c.name;
        if (opened) {
            ASSERT_TRUE(opened->write("novo").ok()) << c.name;
            ASSERT_TRUE(opened->close().ok()) << c.name;
            // A successful replace must leave a regular file holding only the new text where the
            // link was.
            EXPECT_FALSE(fs::is_symlink(link)) << c.name;
            EXPECT_EQ(slurp(link), "novo") << c.name;
        } else {
            // A refused open leaves the link itself in place.
            EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        }
        // Only the append refusal's message is checked, and it must name the link's path.
        if (c.mode == OpenMode::kAppend && !opened) {
            EXPECT_EQ(opened.error().message, "O arquivo " + link.string() + notAFile) << c.name;
        }
        // In every case the target keeps its existence and its original text, so nothing was
        // written through the link.
        EXPECT_EQ(fs::exists(target), !c.dangling) << c.name;
        if (!c.dangling) EXPECT_EQ(slurp(target), "guardado") << c.name;
    }
}

}  // namespace
}  // namespace vellumark::exporting
