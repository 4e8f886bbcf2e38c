// The service's settings on the server's command line.
#include <gtest/gtest.h>

#include "server/server_options.h"

namespace vellumark::server {
namespace {

using namespace std::chrono_literals;

// Each setting is checked twice: a command line with only the archive must give the built-in
// defaults, then each flag must override its own field and nothing else.
TEST(ServiceSettingsTest, HashChecksAndConnectionLifetimesComeFromTheCommandLine) {
    auto defaults = parseServerOptions({"--archive", "/srv/arquivo"});
    ASSERT_TRUE(defaults.ok());
    // The default is compared with whatever HashCheckLimit::defaultFromMemory returns, not with a
    // literal count.
    EXPECT_EQ(defaults->service.maxHashChecks, HashCheckLimit::defaultFromMemory());
    EXPECT_EQ(defaults->service.lifetimes.idle, 30min);
    EXPECT_EQ(defaults->service.lifetimes.absolute, 12h);
    EXPECT_EQ(defaults->web.idle, 30min);
    EXPECT_EQ(defaults->web.absolute, 12h);
    // Without --web the folder stays empty while the web lifetimes still take their defaults.
    EXPECT_TRUE(defaults->web.folder.empty());

    // Bare numbers given to the four lifetime flags are read as minutes: "5" becomes 5min, "90"
    // becomes 90min, "2" becomes 2min and "60" becomes 60min.
    auto set = parseServerOptions({"--archive", "/srv/arquivo", "--max-hash-checks", "3",
                                   "--connection-idle", "5", "--connection-lifetime", "90", "--web",
                                   "/srv/web", "--web-idle", "2", "--web-lifetime", "60"});
    ASSERT_TRUE(set.ok()) << set.error().message;
    EXPECT_EQ(set->service.maxHashChecks, 3);
    EXPECT_EQ(set->service.lifetimes.idle, 5min);
    EXPECT_EQ(set->service.lifetimes.absolute, 90min);
    EXPECT_EQ(set->web.folder, "/srv/web");
    EXPECT_EQ(set->web.idle, 2min);
    EXPECT_EQ(set->web.absolute, 60min);

    // Each pair is tried alone on top of the archive: zero counts and lifetimes, the large values
    // 257 and 43201, a suffixed "10m" and the non-number "x" must all be refused.
    for (const auto& [flag, value] :
         std::vector<std::pair<std::string, std::string>>{{"--max-hash-checks", "0"},
                                                          {"--max-hash-checks", "257"},
                                                          {"--connection-idle", "0"},
                                                          {"--connection-idle", "10m"},
                                                          {"--connection-lifetime", "43201"},
                                                          {"--web-idle", "0"},
                                                          {"--web-lifetime", "x"}}) {
        auto refused = parseServerOptions({"--archive", "/srv/arquivo", flag, value});
        ASSERT_FALSE(refused.ok()) << flag << ' ' << value;
        // The message must open with the flag as typed followed by " inválido", so the user learns
        // which flag was refused.
        EXPECT_TRUE(refused.error().message.starts_with(flag + " inválido"))
            << refused.error().message;
    }
}

}  // namespace
}  // namespace vellumark::server
