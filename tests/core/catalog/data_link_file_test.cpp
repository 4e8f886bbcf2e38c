#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/catalog/connection_target.h"
#include "core/catalog/data_link_file.h"
#include "core/common/private_directory.h"

namespace vellumark::catalog {
namespace {

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

const std::string kHeader = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";

TEST(DataLinkFile, ReadsEveryEncodingOfTheInitString) {
    const std::string body = kHeader + "Provider=SQLite;Data Source=catalog.db\r\n";
    for (const std::string& bytes : {utf16le(body), "\xEF\xBB\xBF" + body, body}) {
        auto link = parseDataLink(bytes);
        ASSERT_TRUE(link) << link.error().message;
        EXPECT_EQ(link->value({"provider"}), "SQLite");
        EXPECT_EQ(link->value({"DATA SOURCE"}), "catalog.db");
    }
}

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

TEST(DataLinkFile, RefusesWhatIsNotADataLink) {
    for (const std::string& bytes :
         {std::string(), std::string("Provider=SQLite"), kHeader, kHeader + "Provider=\"open",
          kHeader + "=value", kHeader + "NoEquals", std::string("\xFF\xFE[\0o", 5),
          kHeader + "A=\"x\" junk", kHeader + "A={x", std::string(kMaxDataLinkFileSize + 1, ' ')}) {
        EXPECT_FALSE(parseDataLink(bytes)) << bytes;
    }
}

class DataLinkMapping : public ::testing::Test {
  protected:
    DataLinkFile file(const std::string& initString, mode_t mode) {
        std::filesystem::path path = folder.path() / "Vellumark.udl";
        std::filesystem::remove(path);
        std::ofstream(path) << kHeader << initString << "\r\n";
        chmod(path.c_str(), mode);
        return readDataLinkFile(path).value();
    }
    common::PrivateDirectory folder = std::move(common::PrivateDirectory::create().value());
};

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
    EXPECT_FALSE(
        connectionTargetFor(file("Provider=MSDASQL;UID=x", 0600), std::chrono::seconds(1)));
    EXPECT_FALSE(
        connectionTargetFor(file("Provider=Jet;Data Source=x", 0600), std::chrono::seconds(1)));
}

}  // namespace
}  // namespace vellumark::catalog
