// Files that come from outside or are left behind: inputs that are not regular files, work
// folders of crashed runs, and archives cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/common/input_file.h"
#include "core/store/local_file_set.h"
#include "core/store/report_definition.h"
#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"
#include "core/store/work_files.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

// A FIFO without a writer would block a plain open for ever; each of these returns at once.
TEST(OutsideFiles, InputsThatAreNotRegularFilesAreRefused) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "R.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto input = common::openInputFile(fifo);
    ASSERT_FALSE(input.ok());
    EXPECT_EQ(input.error().message, common::kNotRegularFileMessage);
    EXPECT_FALSE(common::openInputFile(folder.path()).ok());

    auto set = LocalFileSet::open(fifo);
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().message, "Relatório não pode ser aberto: " + fifo.string() +
                                       " Falha não é um arquivo regular");
    const fs::path definition = folder.path() / "RDfn.Dfn";
    ASSERT_EQ(::mkfifo(definition.c_str(), 0600), 0);
    auto read = readReportDefinitionFile(definition);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Arquivo de definição do relatório não pode ser aberto: " +
                                        definition.string() + " (não é um arquivo regular)");

    std::ofstream(folder.path() / "plain", std::ios::binary) << "abc";
    auto plain = common::openInputFile(folder.path() / "plain");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->size(), 3);
    EXPECT_EQ(::fcntl(plain->fd(), F_GETFL) & O_NONBLOCK, 0);  // reads block as usual again
}

TEST(OutsideFiles, WorkFoldersOfCrashedRunsGoAtTheNextStart) {
    TempFolder parent;
    // A crashed run: its folder and lock file are there, nobody holds the lock.
    const fs::path crashed = parent.path() / "vellumark-CRASH1";
    fs::create_directory(crashed);
    std::ofstream(crashed / "session.lock");
    std::ofstream(crashed / "0.777") << "página em claro";
    // Not a session's folder, a link to a folder, a file: all kept.
    const fs::path foreign = parent.path() / "vellumark-OTHER1";
    fs::create_directory(foreign);
    const fs::path target = parent.path() / "target";
    fs::create_directory(target);
    std::ofstream(target / "session.lock");
    fs::create_directory_symlink(target, parent.path() / "vellumark-LINK01");

    auto running = StoreSession::create(parent.path());
    ASSERT_TRUE(running.ok());
    EXPECT_FALSE(fs::exists(crashed));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(target / "session.lock"));
    EXPECT_TRUE(fs::is_symlink(parent.path() / "vellumark-LINK01"));

    // A session that is running is left alone by the next one.
    ASSERT_TRUE(WorkFiles::create(*running).ok());
    auto next = StoreSession::create(parent.path());
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(fs::exists(running->workDirectory() / "0.555"));
}

TEST(OutsideFiles, WorkFilesWithoutAPageCache) {
    TempFolder parent;
    auto session = StoreSession::create(parent.path());
    ASSERT_TRUE(session.ok());
    auto files = WorkFiles::create(*session, WorkFileOptions{.pageCache = false});
    ASSERT_TRUE(files.ok());
    EXPECT_TRUE(files->pageCacheFile().empty());
    EXPECT_FALSE(fs::exists(session->workDirectory() / "0.777"));
    EXPECT_TRUE(fs::exists(files->pageTextFile()));
}

TEST(OutsideFiles, AnArchiveCutShortLeavesNoFileUnderItsName) {
    TempFolder folder;
    const fs::path dat = folder.path() / "R.DAT";
    ArchiveOptions options;
    options.index = IndexFormat::kIapx;
    options.definition.accessChecking = true;
    {
        auto writer = ReportWriter::create(dat, options);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE((*writer)->addLine("LINHA").ok());
        ASSERT_TRUE((*writer)->endPage().ok());
        for (const char* name : {"R.DAT", "R.IAPX", "RDfn.Dfn"}) {
            EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
        }
    }  // dropped before finish, as a crash would
    EXPECT_TRUE(fs::is_empty(folder.path()));

    auto writer = ReportWriter::create(dat, options);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE((*writer)->addLine("LINHA").ok());
    ASSERT_TRUE((*writer)->finish().ok());
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    auto definition = readReportDefinitionFile(definitionFilePath(dat));
    ASSERT_TRUE(definition.ok()) << definition.error().message;
    EXPECT_TRUE(definition->accessChecking);
}

}  // namespace
}  // namespace vellumark::store
