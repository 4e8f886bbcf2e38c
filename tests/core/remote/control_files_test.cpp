#include "core/remote/control_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/common/private_directory.h"

namespace vellumark::remote {
namespace {

TEST(ControlFilesTest, ParsesAddressAndLoginOfEitherLineEnd) {
    struct Case {
        const char* bytes;
        bool ownerOnly;
        RemoteControl expected;
    };
    const std::string longAddress(300, 'a');
    for (const Case& c : {
             Case{"https://arquivo/servico?wsdl\r\nANA/segredo\r\n",
                  true,
                  {"https://arquivo/servico?wsdl", "ANA", "segredo"}},
             Case{"http://h/s\nANA/se/gredo", true, {"http://h/s", "ANA", "se/gredo"}},
             Case{"http://h/s\nANA/segredo\n", false, {"http://h/s", "ANA", ""}},
             Case{"http://h/s\r\nANA\r\n", true, {"http://h/s", "ANA", ""}},
             Case{"http://h/s", true, {"http://h/s", "", ""}},
             Case{"", true, {"", "", ""}},
         }) {
        const RemoteControl got = parseRemoteControl(c.bytes, c.ownerOnly);
        EXPECT_EQ(got.serviceAddress, c.expected.serviceAddress) << c.bytes;
        EXPECT_EQ(got.user, c.expected.user) << c.bytes;
        EXPECT_EQ(got.password, c.expected.password) << c.bytes;
    }
    EXPECT_EQ(parseRemoteControl(longAddress + "\nANA/x", true).serviceAddress,
              longAddress.substr(0, 255));
}

// Files placed by someone else beside the program must not be followed elsewhere.
TEST(ControlFilesTest, SymbolicLinksInPlaceOfTheFilesAreIgnored) {
    auto made = common::PrivateDirectory::create(std::filesystem::temp_directory_path());
    ASSERT_TRUE(made.ok());
    const std::filesystem::path dir = made->path();
    const auto real = dir / "elsewhere";
    std::ofstream(real) << "https://outro/servico?wsdl\nANA/segredo\n";
    std::filesystem::permissions(real, std::filesystem::perms(0600));
    std::filesystem::create_symlink(real, dir / "URLREMOTE.DAT");
    std::filesystem::create_symlink(real, dir / "COMANDO.DAT");
    ControlFiles files = readControlFiles(dir);
    EXPECT_FALSE(files.comandoPresent);
    EXPECT_EQ(files.remote.serviceAddress, "");
    EXPECT_EQ(files.remote.password, "");

    std::filesystem::remove(dir / "URLREMOTE.DAT");
    std::filesystem::rename(real, dir / "URLREMOTE.DAT");
    files = readControlFiles(dir);
    EXPECT_EQ(files.remote.serviceAddress, "https://outro/servico?wsdl");
    EXPECT_EQ(files.remote.password, "segredo");
}

}  // namespace
}  // namespace vellumark::remote
