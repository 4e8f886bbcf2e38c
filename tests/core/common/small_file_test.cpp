/*
 * Tests reading and writing small files inside a fresh private directory for each test.
 * readSmallFile returns an empty optional for a missing file; otherwise it returns at most the
 * limit's bytes, a truncation flag and the file's permission bits. The Links argument decides
 * whether a symlink is followed or refused. FIFOs, directories and refused links give kIo errors,
 * and a refused write leaves the link's target unchanged.
 */
#include "core/common/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/common/private_directory.h"

namespace vellumark::common {
namespace {

class SmallFileTest : public ::testing::Test {
  protected:
    // Each test gets its own directory under the system temp path. A fatal failure here keeps the
    // test body from running.
    void SetUp() override {
        auto made = PrivateDirectory::create(std::filesystem::temp_directory_path());
        ASSERT_TRUE(made.ok());
        folder_.emplace(std::move(*made));
    }
    std::filesystem::path dir() const { return folder_->path(); }

  private:
    // Held in an optional because a PrivateDirectory only comes out of create(), which SetUp runs
    // after the fixture is built.
    std::optional<PrivateDirectory> folder_;
};

TEST_F(SmallFileTest, ReadsUpToTheLimitWithThePermissionsOfTheFileRead) {
    const auto file = dir() / "f";
    std::ofstream(file) << "abcdef";
    // The mode is set explicitly so the expected 0640 does not depend on the process umask.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    auto whole = readSmallFile(file, 6);
    ASSERT_TRUE(whole.ok() && *whole);
    EXPECT_EQ((*whole)->bytes, "abcdef");
    EXPECT_FALSE((*whole)->truncated);
    EXPECT_EQ((*whole)->permissions, 0640u);
    // A limit of 4 on the 6-byte file keeps "abcd" and sets truncated.
    auto cut = readSmallFile(file, 4);
    ASSERT_TRUE(cut.ok() && *cut);
    EXPECT_EQ((*cut)->bytes, "abcd");
    EXPECT_TRUE((*cut)->truncated);
    // A missing file is a success holding no value, not an error.
    auto missing = readSmallFile(dir() / "none", 4);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(*missing);
}

TEST_F(SmallFileTest, SpecialFilesAndRefusedLinksAreErrors) {
    const auto target = dir() / "target";
    std::ofstream(target) << "kept";
    std::filesystem::create_symlink(target, dir() / "link");
    ASSERT_EQ(::mkfifo((dir() / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(readSmallFile(dir() / "link", 10, Links::kFollow).ok());
    for (const auto& [name, links] :
         {std::pair{"link", Links::kRefuse}, {"fifo", Links::kFollow}, {".", Links::kFollow}}) {
        auto read = readSmallFile(dir() / name, 10, links);
        ASSERT_FALSE(read.ok()) << name;
        EXPECT_EQ(read.error().code, ErrorCode::kIo);
    }
    EXPECT_FALSE(writeSmallFile(dir() / "link", "new", Links::kRefuse));
    EXPECT_FALSE(writeSmallFile(dir() / "fifo", "new"));
    // The target still reads "kept", so the refused write through the link never reached it.
    auto kept = readSmallFile(target, 10);
    ASSERT_TRUE(kept.ok() && *kept);
    EXPECT_EQ((*kept)->bytes, "kept");
    ASSERT_TRUE(writeSmallFile(target, "new"));
    EXPECT_EQ((*readSmallFile(target, 10))->bytes, "new");
}

}  // namespace
}  // namespace vellumark::common
