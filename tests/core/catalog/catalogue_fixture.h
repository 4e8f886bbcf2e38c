#pragma once
// Real catalogue and events databases for tests: SQLite files in a private folder, or fresh
// databases on the PostgreSQL server that scripts/test starts (VELLUMARK_TEST_PG*).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <soci/soci.h>

#include "core/common/interaction.h"
#include "core/common/private_directory.h"
#include "core/store/report_definition.h"

namespace vellumark::catalog::testing {

// Answers nothing, records everything it is told.
class RecordingInteraction : public common::SilentInteraction {
  public:
    std::vector<std::string> messages;
    std::vector<std::string> notices;
    int noticesClosed = 0;

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showNotice(const std::string& text) override { notices.push_back(text); }
    void closeNotice() override { ++noticesClosed; }
};

enum class TestBackend { kSqlite, kPostgresql };
std::string backendName(const ::testing::TestParamInfo<TestBackend>& info);
bool postgresqlAvailable();

// A program folder holding Vellumark.udl and VellumarkEventos.udl that name two empty
// databases with the schema, plus direct sessions on both for arranging and checking rows.
class CatalogueDatabases {
  public:
    explicit CatalogueDatabases(TestBackend backend);
    ~CatalogueDatabases();

    const std::filesystem::path& programDirectory() const { return programDirectory_; }
    const std::filesystem::path& root() const { return folder_.path(); }
    soci::session& catalogue() { return *catalogue_; }
    soci::session& events() { return *events_; }

    // Points VellumarkEventos.udl at a database that cannot be reached.
    void breakEventsLink();
    void removeDataLinks();
    // Makes the catalogue database vanish (for the catalogue that disappears mid-run).
    void dropCatalogue();
    // Reading the exclusion rules fails (a database error on every EXC row), while the
    // reports and the inclusion rules before them read fine.
    void breakExclusionRuleReads();

    void addReport(const std::string& codRel, int codSis, int codGrupo, int codSubGrupo,
                   bool grupoAuto = false, bool sisAuto = false);
    void addRule(const std::string& user, const std::string& tipo, int codSis, int codGrupo,
                 int codSubGrupo, const std::string& codRel);
    void addUser(const std::string& user, const std::string& group);
    void addMask(const std::string& user, const std::string& codRel, const std::string& field,
                 int linhaI, int linhaF, int coluna, int tamanho);
    long long eventCount(int codMensagem);

  private:
    void writeDataLink(const std::string& name, const std::string& initString);

    TestBackend backend_;
    common::PrivateDirectory folder_;
    std::filesystem::path programDirectory_;
    std::vector<std::string> createdDatabases_;
    std::unique_ptr<soci::session> catalogue_;
    std::unique_ptr<soci::session> events_;
};

// A report file set with a definition file: data file, .IAPX index (unless `extendedIndex`
// is false, then .IAP) and "<base>Dfn.Dfn". Returns the data file's path.
std::filesystem::path writeReport(const std::filesystem::path& folder, const std::string& baseName,
                                  const store::ReportDefinition& definition, int pages = 1,
                                  bool extendedIndex = true);

// A checked report of the given codes, with a system record unless `system` is -999.
store::ReportDefinition checkedDefinition(const std::string& codRel, int system, int group,
                                          int subgroup);

}  // namespace vellumark::catalog::testing
