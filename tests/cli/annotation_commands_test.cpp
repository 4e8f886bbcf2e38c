// notes and drawings on the demo catalogue, run through the real program: the line formats
// scripts parse, who sees and deletes what, PNG export, damaged drawings and refused reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/stored_drawing.h"
#include "core/catalog/database_connection.h"
#include "core/common/private_directory.h"
#include "core/common/user_name.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;
using annotations::AnnotationRepository;

// The second author used by other(), whose private rows the CLI user must not reach.
const std::string kOther = "OUTRO";

class AnnotationCommands : public ::testing::Test {
  protected:
    // XDG folders point into the test's private directory, so the CLI's configuration and
    // catalogue are per test.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        me = common::currentUserCode().value();
        fs::path spool = dir() / "vendas.txt";
        // The form feed splits the spool into two pages, which later tests rely on, for example
        // when page 3 is refused.
        std::ofstream(spool, std::ios::binary) << "VENDAS PAGINA 1\n\fVENDAS PAGINA 2\n";
        report = (dir() / "archive" / "VENDAS" / "VENDAS02.DAT").string();
        ASSERT_EQ(run({"archive", spool.string(), "--out", report, "--index", "iapx", "--code",
                       "vendas", "--access", "on"})
                      .exitCode,
                  0);
        ASSERT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);
        // The demo catalogue's data link file, in the private config folder.
        connection = std::make_unique<catalog::DatabaseConnection>(
            catalog::kCatalogueDataLink, catalog::DataLinkFolders::standard(dir() / "program"));
    }

    // Rows another user wrote, straight into the catalogue.
    AnnotationRepository other() { return {*connection, kOther}; }
    // Matches the folder and file name of `report`, so rows written through other() belong to the
    // archived report.
    const annotations::ReportKey key{"VENDAS", "VENDAS02.DAT"};

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::string me;
    std::string report;
    std::unique_ptr<catalog::DatabaseConnection> connection;
};

TEST_F(AnnotationCommands, NotesAreAddedListedAndDeletedInTheirLineFormat) {
    CliRun first = run({"notes", report, "--add", "--page", "1", "Conferido € ✓"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The add command prints only the new id and a newline; stripping the last char gives the id.
    const std::string firstId = first.out.substr(0, first.out.size() - 1);
    ASSERT_EQ(first.out, firstId + "\n");
    auto othersPrivate = other().addNote({key, 1}, false, "não mostrar");
    // Exercises escaping: CR LF and LF each become the two chars \n, and a backslash is doubled,
    // as the expected listing shows.
    auto othersPublic = other().addNote({key, 2}, true, "linha 1\r\nlinha 2\\fim\nfinal");
    ASSERT_TRUE(othersPrivate.ok() && othersPublic.ok());
    CliRun second = run({"notes", report, "--add", "--page", "2", "--private", "minha"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::string secondId = second.out.substr(0, second.out.size() - 1);

    CliRun all = run({"notes", report});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // Line format: id, page, author, T for public or F for private, then escaped text. The other
    // user's private note is absent, and the other user's public note and my own private note are
    // both shown.
    EXPECT_EQ(all.out, firstId + "\t1\t" + me + "\tT\tConferido € ✓\n" +
                           std::to_string(*othersPublic) + "\t2\t" + kOther +
                           "\tT\tlinha 1\\nlinha 2\\\\fim\\nfinal\n" + secondId + "\t2\t" + me +
                           "\tF\tminha\n");
    CliRun pageTwo = run({"notes", report, "--page", "2"});
    EXPECT_EQ(pageTwo.out.find(firstId + "\t"), std::string::npos);
    EXPECT_NE(pageTwo.out.find(secondId + "\t2\t"), std::string::npos);

    // Another user's private note is out of reach; their public one may be deleted.
    CliRun hidden = run({"notes", report, "--delete", std::to_string(*othersPrivate)});
    EXPECT_EQ(hidden.exitCode, 1);
    EXPECT_NE(hidden.err.find("Erro ao tentar excluir a anotação de texto..."), std::string::npos);
    EXPECT_EQ(run({"notes", report, "--delete", std::to_string(*othersPublic)}).exitCode, 0);
    EXPECT_EQ(run({"notes", report, "--page", "2"}).out, secondId + "\t2\t" + me + "\tF\tminha\n");
    // Page 1 still holds my public note and the other user's private one.
    EXPECT_EQ(other().visibleNotes(key, 1)->size(), 2u);  // the private one is still there
}

TEST_F(AnnotationCommands, DemoPutsAPublicNoteAndADrawingOnTheSalesReport) {
    // The demo sales report, then the demo run again: rows only the first time it finds it.
    const std::string sales = (dir() / "archive" / "VENDAS" / "VENDAS01.DAT").string();
    // The report, its .IAPX index and its Dfn file are copied as VENDAS01, so the demo finds a
    // sales report to annotate.
    fs::copy_file(report, sales);
    {
        fs::copy_file(fs::path(report).replace_extension(".IAPX"),
                      fs::path(sales).replace_extension(".IAPX"));
    }
    fs::copy_file(dir() / "archive" / "VENDAS" / "VENDAS02Dfn.Dfn",
                  dir() / "archive" / "VENDAS" / "VENDAS01Dfn.Dfn");
    // Two runs check that the demo adds its rows only once: the listing below has a single line.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);
    }
    CliRun notes = run({"notes", sales});
    ASSERT_EQ(notes.exitCode, 0) << notes.err;
    EXPECT_NE(notes.out.find("\t1\tAUDITOR\tT\t"), std::string::npos) << notes.out;
    EXPECT_EQ(std::count(notes.out.begin(), notes.out.end(), '\n'), 1);
    CliRun drawings = run({"drawings", sales});
    EXPECT_EQ(drawings.exitCode, 0) << drawings.err;
    // The demo's drawing is public, on page 1, by AUDITOR, and 816x1056.
    EXPECT_NE(drawings.out.find("\t1\tAUDITOR\tT\t816x1056\n"), std::string::npos) << drawings.out;
    // The other user's private note is there for its author.
    AnnotationRepository visitor(*connection, "VISITANTE");
    EXPECT_EQ(visitor.visibleNotes({"VENDAS", "VENDAS01.DAT"}, 1)->size(), 2u);
}

TEST_F(AnnotationCommands, BadArgumentsAndPagesOutsideTheReportChangeNothing) {
    // Usage errors exit 2: no report, --add without a page, empty text, --private without --add, a
    // non-numeric id, page 0, --export without a folder, and --replace on its own.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"notes"},
                                                 {"notes", report, "--add", "sem página"},
                                                 {"notes", report, "--add", "--page", "1", ""},
                                                 {"notes", report, "--private"},
                                                 {"notes", report, "--delete", "x"},
                                                 {"notes", report, "--page", "0"},
                                                 {"drawings", report, "--export"},
                                                 {"drawings", report, "--replace"}}) {
        // Streaming the argument count tells which case failed.
        EXPECT_EQ(run(args).exitCode, 2) << args.size();
    }
    // The report has two pages, so page 3 exits 1, and the empty listing after it shows nothing
    // was written.
    CliRun beyond = run({"notes", report, "--add", "--page", "3", "texto"});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.err.find("Página 3 fora do relatório"), std::string::npos) << beyond.err;
    EXPECT_EQ(run({"notes", report}).out, "");
}

TEST_F(AnnotationCommands, DrawingsAreListedAndExportedAsPng) {
    annotations::Bitmap picture = annotations::Bitmap::white(30, 20);
    // One red pixel, so the picture is not plain white.
    picture.at(3, 4) = 0xFF0000;
    auto stored = annotations::compressDrawing(picture);
    ASSERT_TRUE(stored.ok());
    auto shown = other().addDrawing({key, 2}, true, *stored);
    auto hidden = other().addDrawing({key, 2}, false, *stored);
    // The stored bytes are not a compressed drawing, so this row cannot be decoded.
    auto damaged = other().addDrawing({key, 1}, true, "lixo");
    ASSERT_TRUE(shown.ok() && hidden.ok() && damaged.ok());

    CliRun listed = run({"drawings", report, "--export", (dir() / "png").string()});
    // The damaged drawing on page 1 is reported on stderr and makes the exit code 1; the other
    // user's private drawing is neither listed nor exported.
    EXPECT_EQ(listed.exitCode, 1);  // one drawing was left out
    EXPECT_EQ(listed.out, std::to_string(*shown) + "\t2\t" + kOther + "\tT\t30x20\n");
    EXPECT_NE(listed.err.find("anotação gráfica " + std::to_string(*damaged)), std::string::npos)
        << listed.err;
    const std::string png = slurp(dir() / "png" / (std::to_string(*shown) + ".png"));
    // The eight-byte PNG signature.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(fs::exists(dir() / "png" / (std::to_string(*hidden) + ".png")));

    CliRun pageTwo = run({"drawings", report, "--page", "2"});
    EXPECT_EQ(pageTwo.exitCode, 0) << pageTwo.err;
    // The damaged drawing is on page 1, so filtering to page 2 gives exit 0 and the same listing.
    EXPECT_EQ(pageTwo.out, listed.out);

    // A picture already exported, or a link in its place, stays unless --replace; the link's
    // target is never written.
    const fs::path exported = dir() / "png" / (std::to_string(*shown) + ".png");
    fs::remove(exported);
    std::ofstream(dir() / "alvo.txt", std::ios::binary) << "guardado";
    fs::create_symlink(dir() / "alvo.txt", exported);
    CliRun again = run({"drawings", report, "--page", "2", "--export", (dir() / "png").string()});
    // An existing path is refused with exit 1 even when it is a symlink, and the link's target
    // keeps its contents.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "Arquivo já Existe: " + exported.string() + " (--replace replaces it)\n");
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
    CliRun replaced =
        run({"drawings", report, "--page", "2", "--export", (dir() / "png").string(), "--replace"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    // With --replace the link itself is replaced by a regular file holding the same PNG, and the
    // target is still untouched.
    EXPECT_FALSE(fs::is_symlink(exported));
    EXPECT_EQ(slurp(exported), png);
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
}

TEST_F(AnnotationCommands, RefusedReportShowsAndTakesNoNotes) {
    fs::path spool = dir() / "segredo.txt";
    std::ofstream(spool, std::ios::binary) << "SEGREDO\n";
    const std::string secret = (dir() / "archive" / "OUTRO" / "OUTRO01.DAT").string();
    // A second report under code OUTRO with access on, which the current user is refused in every
    // check below.
    ASSERT_EQ(run({"archive", spool.string(), "--out", secret, "--index", "iapx", "--code", "OUTRO",
                   "--access", "on"})
                  .exitCode,
              0);
    ASSERT_TRUE(other().addNote({{"OUTRO", "OUTRO01.DAT"}, 1}, true, "pública").ok());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"notes", secret},
                                                 {"notes", secret, "--add", "--page", "1", "x"},
                                                 {"drawings", secret}}) {
        // Listing notes, adding a note and listing drawings each exit 1 with nothing on stdout.
        CliRun refused = run(args);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("não autorizado a abrir este relatório"), std::string::npos);
    }
    // std::nullopt counts notes on every page; only the other user's note is there, so the refused
    // --add wrote nothing.
    EXPECT_EQ(other().visibleNotes({"OUTRO", "OUTRO01.DAT"}, std::nullopt)->size(), 1u);
}

}  // namespace
}  // namespace vellumark::cli_test
