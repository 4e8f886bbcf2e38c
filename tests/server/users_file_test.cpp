// The users file as `vellumark-server passwd` writes it.
#include "server/users_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "core/common/private_directory.h"

namespace vellumark::server {
namespace {

namespace fs = std::filesystem;

class UsersFileWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = common::PrivateDirectory::create();
        ASSERT_TRUE(made.ok()) << made.error().message;
        dir.emplace(std::move(*made));
    }
    std::optional<common::PrivateDirectory> dir;
};

TEST_F(UsersFileWriteTest, AWriteLeftOverByACrashDoesNotBlockTheNextOne) {
    const fs::path users = dir->path() / "users";
    ASSERT_TRUE(UsersFile::setPassword(users, "ANA", "primeira").ok());
    // What an interrupted run of the former scheme left beside the file.
    std::ofstream(dir->path() / "users.new") << "ANA:meio";

    auto again = UsersFile::setPassword(users, "ANA", "segunda");
    ASSERT_TRUE(again.ok()) << again.error().message;
    auto loaded = UsersFile::load(users);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    HashCheckLimit limit(1);
    EXPECT_TRUE(loaded->verify("ANA", "segunda", limit));
    EXPECT_FALSE(loaded->verify("ANA", "primeira", limit));
    struct stat info {};
    ASSERT_EQ(::stat(users.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing of this run is left beside the file, only the old leftover.
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(dir->path())) beside += entry.path() != users;
    EXPECT_EQ(beside, 1);
}

TEST_F(UsersFileWriteTest, AFailedCreateSaysWhy) {
    auto written = UsersFile::setPassword(dir->path() / "falta" / "users", "ANA", "senha");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find(std::strerror(ENOENT)), std::string::npos)
        << written.error().message;
}

}  // namespace
}  // namespace vellumark::server
