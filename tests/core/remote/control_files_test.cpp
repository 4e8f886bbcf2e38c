/*
 * Tests how the control files beside the program are read. parseRemoteControl takes the text of
 * URLREMOTE.DAT and splits it into a URL line, a user/password line and an optional CA-file line,
 * decoding the bytes as Windows-1252. readControlFiles reads the files from a directory and
 * reports whether COMANDO.DAT is present. The password is kept only when the file is readable by
 * its owner alone. Symbolic links standing in for either file are ignored.
 */
#include "core/remote/control_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/common/private_directory.h"

namespace vellumark::remote {
namespace {

TEST(ControlFilesTest, PasswordOnlyFromAFileItsOwnerAloneReads) {
    // Both owner-only states are run over the same text. The URL and user must come out alike, and
    // only the password differs: "segredo" when owner-only, empty otherwise.
    for (bool ownerOnly : {true, false}) {
        const RemoteAddress got =
            parseRemoteControl("https://arquivo/servico?wsdl\r\nANA/segredo\r\n", ownerOnly);
        EXPECT_EQ(got.url, "https://arquivo/servico?wsdl");
        EXPECT_EQ(got.user, "ANA");
        EXPECT_EQ(got.password, ownerOnly ? "segredo" : "");
    }
}

// The file is written on the desktop's code page, as every settings file is.
TEST(ControlFilesTest, TheFileIsReadAsWindows1252) {
    // Each escaped byte is one Windows-1252 byte, and the expected values are the same letters in
    // UTF-8, so the parser must convert the bytes rather than copy them.
    const RemoteAddress got = parseRemoteControl(
        "https://arquivo/servi\xE7o?wsdl\r\nJOS\xC9/se\xE7redo\r\ncert\xE9.pem\r\n", true);
    EXPECT_EQ(got.url, "https://arquivo/serviço?wsdl");
    EXPECT_EQ(got.user, "JOSÉ");
    EXPECT_EQ(got.password, "seçredo");
    EXPECT_EQ(got.caFile, "certé.pem");
}

// Files placed by someone else beside the program must not be followed elsewhere.
TEST(ControlFilesTest, SymbolicLinksInPlaceOfTheFilesAreIgnored) {
    // Creating the directory can fail, so the ASSERT stops the test before any file is written.
    auto made = common::PrivateDirectory::create(std::filesystem::temp_directory_path());
    ASSERT_TRUE(made.ok());
    const std::filesystem::path dir = made->path();
    const auto real = dir / "elsewhere";
    std::ofstream(real) << "https://outro/servico?wsdl\nANA/segredo\n";
    // Mode 0600 makes the target owner-only, so a password read through the links would count; the
    // links must still yield nothing.
    std::filesystem::permissions(real, std::filesystem::perms(0600));
    std::filesystem::create_symlink(real, dir / "URLREMOTE.DAT");
    std::filesystem::create_symlink(real, dir / "COMANDO.DAT");
    // With both names being links, COMANDO.DAT counts as absent and the address stays empty, with
    // no password at all rather than an empty one.
    ControlFiles files = readControlFiles(dir);
    EXPECT_FALSE(files.comandoPresent);
    EXPECT_EQ(files.remote.url, "");
    EXPECT_FALSE(files.remote.password.has_value());

    // The same contents are accepted once they are a plain file. The 0600 mode moves with the
    // rename, so the password is read.
    std::filesystem::remove(dir / "URLREMOTE.DAT");
    std::filesystem::rename(real, dir / "URLREMOTE.DAT");
    files = readControlFiles(dir);
    EXPECT_EQ(files.remote.url, "https://outro/servico?wsdl");
    EXPECT_EQ(files.remote.password, "segredo");
}

// An https server signed by a private CA: the CA file is named on line 3, beside the file.
TEST(ControlFilesTest, TheThirdLineNamesTheCaFileRelativeToTheFile) {
    auto made = common::PrivateDirectory::create(std::filesystem::temp_directory_path());
    ASSERT_TRUE(made.ok());
    const std::filesystem::path dir = made->path();
    // Blanks around the third line are trimmed. A relative name is joined to the folder holding
    // URLREMOTE.DAT, an absolute path is kept, and an all-blank line gives an empty path.
    const struct {
        const char* line;
        std::filesystem::path expected;
    } cases[] = {
        {"  ca.pem  ", dir / "ca.pem"},
        {"/etc/ssl/empresa.pem", "/etc/ssl/empresa.pem"},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "URLREMOTE.DAT", std::ios::trunc)
            << "https://arquivo/servico?wsdl\r\n\r\n"
            << c.line << "\r\n";
        EXPECT_EQ(readControlFiles(dir).remote.caFile, c.expected) << c.line;
    }
    // With only two lines there is no CA file, and caFile stays empty.
    EXPECT_EQ(parseRemoteControl("https://arquivo/servico?wsdl\r\nANA/x\r\n", true).caFile, "");
}

}  // namespace
}  // namespace vellumark::remote
