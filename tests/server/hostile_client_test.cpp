// The service facing clients that probe it: what they learn from refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;

class HostileClient : public ServiceFixture {};

TEST_F(HostileClient, AFileThatIsNoReportIsRefusedAsAMissingOne) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    const fs::path folder = report.parent_path();
    std::ofstream(folder / "NOTAS.TXT") << "não é um relatório\n";
    std::ofstream(folder / "LIXO.DAT") << "nem este\n";
    start();
    remote::ServiceClient client = loggedIn();

    // A data file's own page index beside it, a text file, a data file that is no report: each
    // refused as a path that does not exist with the same name, which the refusal may name.
    for (const fs::path& present :
         {fs::path(report).replace_extension(".IAPX"), folder / "NOTAS.TXT", folder / "LIXO.DAT"}) {
        ASSERT_TRUE(fs::is_regular_file(present)) << present;
        auto missing = client.GetPagina((archive / "NAOEXISTE" / present.filename()).string(), 1);
        ASSERT_FALSE(missing.ok());
        auto page = client.GetPagina(present.string(), 1);
        ASSERT_FALSE(page.ok()) << present;
        EXPECT_EQ(page.error().code, missing.error().code) << present;
        EXPECT_EQ(page.error().message, missing.error().message) << present;
    }
}

}  // namespace
}  // namespace vellumark::server::testing
