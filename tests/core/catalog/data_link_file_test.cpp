/*
 * Tests reading .udl data link files and mapping them to connection targets. parseDataLink accepts
 * raw bytes as UTF-16LE with BOM, UTF-8 with BOM or plain bytes, requires the [oledb] header and
 * parses the init string that follows, with key lookup ignoring case. readDataLinkFile reads from
 * disk, DataLinkFolders decides which of the program, user and system folders supplies each link,
 * and connectionTargetFor turns a parsed link and timeout into a SQLite file, a PostgreSQL connect
 * string or an ODBC string. Whether a password is used depends on the link file's permission bits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/catalog/connection_target.h"
#include "core/catalog/data_link_file.h"
#include "core/catalog/database_connection.h"
#include "core/common/private_directory.h"

namespace vellumark::catalog {
namespace {

// Produces UTF-16LE with its FF FE mark by following each byte with a zero byte, which is correct
// only for ASCII input.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The header parseDataLink requires; the header alone, with no init string, is refused below.
const std::string kHeader = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";

TEST(DataLinkFile, ReadsEveryEncodingOfTheInitString) {
    const std::string body = kHeader + "Provider=SQLite;Data Source=catalog.db\r\n";
    // The same body as UTF-16LE, as UTF-8 with BOM and bare must yield the same values.
    for (const std::string& bytes : {utf16le(body), "\xEF\xBB\xBF" + body, body}) {
        auto link = parseDataLink(bytes);
        ASSERT_TRUE(link) << link.error().message;
        EXPECT_EQ(link->value({"provider"}), "SQLite");
        EXPECT_EQ(link->value({"DATA SOURCE"}), "catalog.db");
    }
}

// Double quotes protect semicolons and are removed, braced values keep their braces and inner
// "}}", doubled single quotes give one quote, an empty value is allowed, spaces around keys and
// trailing spaces are trimmed, and an absent key gives no value.
TEST(DataLinkFile, UnquotesValuesAndKeepsSeparatorsInside) {
    auto link = parseInitString(
        R"(Provider=MSDASQL.1; Extended Properties="DSN=a;UID=b" ;Driver={A;B}}c};Name='it''s';Empty=;Last = x y )");
    ASSERT_TRUE(link) << link.error().message;
    EXPECT_EQ(link->value({"Extended Properties"}), "DSN=a;UID=b");
    EXPECT_EQ(link->value({"Driver"}), "{A;B}}c}");
    EXPECT_EQ(link->value({"Name"}), "it's");
    EXPECT_EQ(link->value({"Empty"}), "");
    EXPECT_EQ(link->value({"Last"}), "x y");
    EXPECT_FALSE(link->value({"Missing"}));
}

// Refused: empty input, no header, header only, unclosed quote, empty key, entry without '=',
// truncated UTF-16, text after a closing quote, unclosed brace, a bare entry between keys, and one
// byte over kMaxDataLinkFileSize.
TEST(DataLinkFile, RefusesWhatIsNotADataLink) {
    for (const std::string& bytes :
         {std::string(), std::string("Provider=SQLite"), kHeader, kHeader + "Provider=\"open",
          kHeader + "=value", kHeader + "NoEquals", std::string("\xFF\xFE[\0o", 5),
          kHeader + "A=\"x\" junk", kHeader + "A={x", kHeader + "DSN=a;x;PWD=hidden",
          std::string(kMaxDataLinkFileSize + 1, ' ')}) {
        EXPECT_FALSE(parseDataLink(bytes)) << bytes;
    }
}

// A plain open of a FIFO for reading blocks until a writer appears; the call must instead return
// at once with the unreadable-file message.
TEST(DataLinkFile, RefusesAFifoWithoutWaitingForAWriter) {
    auto folder = common::PrivateDirectory::create().value();
    const std::filesystem::path fifo = folder.path() / "Vellumark.udl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto read = readDataLinkFile(fifo);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "Arquivo de conexão ilegível: " + fifo.string());
}

// While the system folder holds only the log's link, each link is taken from the user folder
// first, then the program folder. Once VellumarkEventos.udl appears there, administratorManaged is
// true, links come from the system folder and the user's Vellumark.udl is no longer found although
// it exists.
TEST(DataLinkFolders, AdministratorsLinksOverrideTheUsersOwn) {
    auto root = common::PrivateDirectory::create().value();
    const DataLinkFolders folders{root.path() / "program", root.path() / "user",
                                  root.path() / "etc"};
    for (const auto& dir : {folders.program, folders.user, folders.system}) {
        std::filesystem::create_directories(dir);
    }
    // The header alone is written; these files only need to exist.
    auto touch = [](const std::filesystem::path& file) { std::ofstream{file} << kHeader; };
    touch(folders.user / "Vellumark.udl");
    touch(folders.user / "VellumarkLog.udl");
    touch(folders.program / "VellumarkEventos.udl");
    touch(folders.system / "VellumarkLog.udl");
    EXPECT_FALSE(folders.administratorManaged()) << "the log's link alone manages nothing";
    EXPECT_EQ(folders.find("Vellumark.udl"), folders.user / "Vellumark.udl");
    EXPECT_EQ(folders.find("VellumarkLog.udl"), folders.user / "VellumarkLog.udl");
    EXPECT_EQ(folders.find("VellumarkEventos.udl"), folders.program / "VellumarkEventos.udl");

    touch(folders.system / "VellumarkEventos.udl");
    EXPECT_TRUE(folders.administratorManaged());
    EXPECT_EQ(folders.find("VellumarkEventos.udl"), folders.system / "VellumarkEventos.udl");
    EXPECT_EQ(folders.find("VellumarkLog.udl"), folders.system / "VellumarkLog.udl");
    EXPECT_FALSE(folders.find("Vellumark.udl")) << "the user's own link is ignored";
}

class DataLinkMapping : public ::testing::Test {
  protected:
    // Rewrites Vellumark.udl with the given init string and permission bits, so one test can
    // compare the same link under different modes.
    DataLinkFile file(const std::string& initString, mode_t mode) {
        std::filesystem::path path = folder.path() / "Vellumark.udl";
        std::filesystem::remove(path);
        std::ofstream(path) << kHeader << initString << "\r\n";
        chmod(path.c_str(), mode);
        return readDataLinkFile(path).value();
    }
    common::PrivateDirectory folder = std::move(common::PrivateDirectory::create().value());
};

// A relative Data Source, backslash included, resolves against the link file's folder; an absolute
// one is kept as written.
TEST_F(DataLinkMapping, SqliteFileIsRelativeToTheDataLinkFolder) {
    auto target = connectionTargetFor(file("Provider=SQLite;Data Source=db\\catalog.db", 0644),
                                      std::chrono::seconds(15));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->backend, Backend::kSqlite);
    EXPECT_EQ(target->sqliteFile, folder.path() / "db" / "catalog.db");
    EXPECT_EQ(connectionTargetFor(file("Provider=SQLite;Data Source=/srv/c.db", 0644),
                                  std::chrono::seconds(15))
                  ->sqliteFile,
              "/srv/c.db");
}

// The password is dropped from a 0644 file and used only from a 0600 one; values are single-quoted
// with quotes escaped as \', the timeout becomes connect_timeout, and describe() never shows the
// password.
TEST_F(DataLinkMapping, PostgresqlPasswordIsUsedOnlyFromAPrivateFile) {
    const std::string link =
        "Provider=PostgreSQL;Host=db.local;Port=5433;Database=arq;User ID=o'neil;Password=s3cret";
    auto shared = connectionTargetFor(file(link, 0644), std::chrono::seconds(15));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->backend, Backend::kPostgresql);
    EXPECT_EQ(shared->connectString,
              "host='db.local' port='5433' dbname='arq' user='o\\'neil' connect_timeout='15'");
    auto owned = connectionTargetFor(file(link, 0600), std::chrono::seconds(15));
    EXPECT_NE(owned->connectString.find("password='s3cret'"), std::string::npos);
    EXPECT_EQ(owned->describe().find("s3cret"), std::string::npos);
}

// Data Source maps to DSN and User ID to UID; the password in a 0640 file is dropped, while
// Extended Properties in a 0600 file becomes the whole string with its PWD.
TEST_F(DataLinkMapping, OdbcTakesDsnOrDriverAndDropsASharedPassword) {
    auto dsn = connectionTargetFor(file("Provider=MSDASQL.1;Persist Security Info=False;"
                                        "User ID=ana;Password=x;Data Source=Arquivo",
                                        0640),
                                   std::chrono::seconds(15));
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->backend, Backend::kOdbc);
    EXPECT_EQ(dsn->connectString, "UID=ana;DSN=Arquivo");
    auto driver = connectionTargetFor(
        file("Provider=MSDASQL;Extended Properties=\"Driver={SQL Server};PWD=y\"", 0600),
        std::chrono::seconds(15));
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->connectString, "Driver={SQL Server};PWD=y");
    // A value that only looks braced is braced as one value, so no password rides in it.
    auto smuggled =
        connectionTargetFor(file("Provider=MSDASQL;DSN=a;Location=\"{a};PWD=secret;X={b}\"", 0644),
                            std::chrono::seconds(15));
    ASSERT_TRUE(smuggled);
    // The Location value is wrapped in braces with each '}' doubled, so "PWD=secret" stays inside
    // that one value.
    EXPECT_EQ(smuggled->connectString, "DSN=a;Location={{a}};PWD=secret;X={b}}}");
    // A value already braced correctly passes through unchanged.
    EXPECT_EQ(connectionTargetFor(file("Provider=MSDASQL;DSN=a;Location={x}}y}", 0644),
                                  std::chrono::seconds(15))
                  ->connectString,
              "DSN=a;Location={x}}y}");
    // A link naming neither a DSN nor a driver gives no target.
    EXPECT_FALSE(
        connectionTargetFor(file("Provider=MSDASQL;UID=x", 0600), std::chrono::seconds(1)));
    // A provider other than SQLite, PostgreSQL or MSDASQL is refused.
    EXPECT_FALSE(
        connectionTargetFor(file("Provider=Jet;Data Source=x", 0600), std::chrono::seconds(1)));
}

}  // namespace
}  // namespace vellumark::catalog
