/*
 * Tests how loadable modules are located and opened. modulePath places a file name under
 * lib/vellumark, one level above the running program's directory, whatever the current directory
 * is. moduleFunction and moduleEntry open such a file and look up a named entry. On failure they
 * return kUnavailable with a message holding the resolved path and the loader's reason.
 */
#include "core/common/module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/common/paths.h"
#include "core/remote/http_request.h"

namespace vellumark::common {
namespace {

namespace fs = std::filesystem;

// The programs and the tests sit beside each other in the build tree, as bin/ does once
// installed: the modules are in lib/vellumark above them, whatever the current folder.
TEST(ModuleLoader, LooksOnlyBesideTheProgram) {
    const fs::path expected =
        (programDirectory() / ".." / "lib" / "vellumark" / "x.so").lexically_normal();
    EXPECT_EQ(modulePath("x.so"), expected);
    const fs::path before = fs::current_path();
    // Moving to the temp directory shows the result is anchored at the program's directory, not
    // the working one.
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(modulePath("x.so"), expected);
    // Puts the working directory back so later tests in the same process do not run from the temp
    // directory.
    fs::current_path(before);
}

TEST(ModuleLoader, FindsTheEntryOfABuiltModule) {
    auto entry = moduleFunction<remote::PerformHttpRequest>(remote::kHttpModule,
                                                            remote::kPerformHttpRequestEntry);
    // ASSERT stops before the entry is dereferenced, and prints the loader's message if the lookup
    // failed.
    ASSERT_TRUE(entry) << entry.error().message;
    EXPECT_NE(*entry, nullptr);
}

TEST(ModuleLoader, AMissingModuleOrEntryNamesTheFileAndTheReason) {
    struct Case {
        const char* file;
        const char* entry;
        const char* reason;
    };
    // One case has no such file. The other opens a real module but asks for a symbol it lacks, so
    // the two system reasons differ.
    for (const Case& c : {Case{"vellumark-nenhum.so", "x", "No such file or directory"},
                          Case{remote::kHttpModule, "vellumark_nenhuma", "undefined symbol"}}) {
        auto entry = moduleEntry(c.file, c.entry);
        ASSERT_FALSE(entry) << c.file;
        EXPECT_EQ(entry.error().code, ErrorCode::kUnavailable);
        const std::string& message = entry.error().message;
        // The message must hold the full resolved path, not just the bare name passed in.
        EXPECT_NE(message.find(modulePath(c.file).string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace vellumark::common
