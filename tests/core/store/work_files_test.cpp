/*
 * Checks that StoreSession::create makes an owner-only work folder under the given parent. It also
 * checks that WorkFiles::create numbers each report's three empty files in that folder from 0
 * upwards, and that the session's query file is made only with the first report and outlives it.
 * Each WorkFiles removes its own files when destroyed, and the session removes the whole folder. A
 * symlink already sitting on a file name makes creation fail without writing through it, and
 * anything created before the failure is erased.
 */
#include "core/store/work_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

TEST(WorkFiles, NumbersGrowPerReportAndTheQueryFileIsMadeOnce) {
    TempFolder parent;
    auto session = StoreSession::create(parent.path());
    ASSERT_TRUE(session.ok());
    struct stat info {};
    ASSERT_EQ(::stat(session->workDirectory().c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared; read,
    // write and search for the owner alone are expected.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::vector<WorkFiles> open;
    for (int i = 0; i < 10; ++i) {
        auto files = WorkFiles::create(*session);
        ASSERT_TRUE(files.ok()) << files.error().message;
        open.push_back(std::move(*files));
    }
    const WorkFiles& tenth = open.back();
    // Ten creations in a row give numbers 0 to 9, so the last one holds 9 and its page cache is
    // named "9.777".
    EXPECT_EQ(tenth.number(), 9);
    EXPECT_EQ(tenth.pageCacheFile(), session->workDirectory() / "9.777");
    for (const fs::path& p :
         {tenth.searchResultFile(), tenth.pageCacheFile(), tenth.pageTextFile()}) {
        EXPECT_TRUE(fs::exists(p));
        EXPECT_EQ(fs::file_size(p), 0u);
    }
    ASSERT_TRUE(session->queryFile().has_value());
    // The query file takes the first report's number, 0, and later reports do not make another
    // one.
    EXPECT_EQ(*session->queryFile(), session->workDirectory() / "0.555");
    EXPECT_FALSE(fs::exists(session->workDirectory() / "1.555"));

    fs::path cache = tenth.pageCacheFile();
    // Destroying the WorkFiles removes its files from the work folder.
    open.pop_back();  // the report closes
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(fs::exists(*session->queryFile()));  // the session's, not the report's
}

TEST(WorkFiles, ALinkInTheWayIsNeverFollowed) {
    TempFolder parent;
    auto session = StoreSession::create(parent.path());
    ASSERT_TRUE(session.ok());
    fs::path target = parent.path() / "elsewhere";
    // The link takes the name the first report's page cache would get, "0.777", so creation meets
    // it on its first attempt.
    fs::create_symlink(target, session->workDirectory() / "0.777");
    auto files = WorkFiles::create(*session);
    ASSERT_FALSE(files.ok());
    EXPECT_EQ(files.error().message, "Arquivo auxiliar não pode ser criado");
    // The target still does not exist, so nothing was written through the link.
    EXPECT_FALSE(fs::exists(target));
    // What was created before the failure is erased again.
    EXPECT_FALSE(fs::exists(session->workDirectory() / "0.111"));
}

TEST(StoreSession, TheWorkFolderGoesWithTheSession) {
    TempFolder parent;
    fs::path folder;
    {
        auto session = StoreSession::create(parent.path());
        ASSERT_TRUE(session.ok());
        folder = session->workDirectory();
        ASSERT_TRUE(WorkFiles::create(*session).ok());
        // The WorkFiles temporary above is already destroyed, yet "0.555" remains because the
        // session, not the report, owns the query file.
        EXPECT_TRUE(fs::exists(folder / "0.555"));
    }
    // Leaving the block destroys the session, and the folder goes with everything still in it.
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace vellumark::store
