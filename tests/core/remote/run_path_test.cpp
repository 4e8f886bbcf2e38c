/*
 * Tests the path helpers used to run reports on the server. serverFileName keeps what follows the
 * last slash or backslash. archiveRelativeRun splits a relative path into a report code, a
 * backslash-ended folder and a file name, or returns nullopt.
 */
#include "core/remote/run_path.h"

#include <gtest/gtest.h>

namespace vellumark::remote {
namespace {

TEST(RunPath, TheFileNameFollowsTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(serverFileName("D:\\REL\\VENDAS01.DAT"), "VENDAS01.DAT");
    EXPECT_EQ(serverFileName("/srv/arquivo/BANCO\\VENDAS01.DAT"), "VENDAS01.DAT");
    EXPECT_EQ(serverFileName("VENDAS01.DAT"), "VENDAS01.DAT");
}

// Worked: in "PESSOAL/RH//FOLHA/F.DAT" the slashes become backslashes and the empty piece is
// dropped, giving the folder "PESSOAL\RH\FOLHA\". The code is the last folder, FOLHA. Absolute,
// UNC, drive and ".." paths, and paths with no folder or no file name, give nullopt.
TEST(RunPath, AnArchiveRelativePathNamesItsCatalogueFolderAndReportCode) {
    const struct {
        const char* path;
        std::optional<RunInFolder> expected;
    } cases[] = {
        {"FOLHA/FOLHA01.DAT", RunInFolder{"FOLHA", "FOLHA\\", "FOLHA01.DAT"}},
        {"PESSOAL\\RH\\MENSAL\\FOLHA\\F.DAT",
         RunInFolder{"FOLHA", "PESSOAL\\RH\\MENSAL\\FOLHA\\", "F.DAT"}},
        {"PESSOAL/RH//FOLHA/F.DAT", RunInFolder{"FOLHA", "PESSOAL\\RH\\FOLHA\\", "F.DAT"}},
        // Server paths and paths without a report folder are no archive-relative paths.
        {"/srv/arquivo/FOLHA/F.DAT", std::nullopt},
        {"\\\\servidor\\FOLHA\\F.DAT", std::nullopt},
        {"D:\\REL\\FOLHA\\F.DAT", std::nullopt},
        {"F.DAT", std::nullopt},
        {"../F.DAT", std::nullopt},
        {"FOLHA/", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<RunInFolder> got = archiveRelativeRun(c.path);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.path;
        if (!got) continue;
        EXPECT_EQ(got->codRel, c.expected->codRel) << c.path;
        EXPECT_EQ(got->folder, c.expected->folder) << c.path;
        EXPECT_EQ(got->fileName, c.expected->fileName) << c.path;
    }
}

}  // namespace
}  // namespace vellumark::remote
