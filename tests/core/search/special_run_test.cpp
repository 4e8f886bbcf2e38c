// The order, flags and status lines of a special-search run over its periods. The front end's
// steps (open, search, export, print) are recorded; the command-line tests drive the real ones
// over archiver-made periods.
#include <gtest/gtest.h>

#include <map>

#include "core/search/special_run.h"
#include "tests/core/search/scripted_answers.h"

namespace vellumark::search {
namespace {

// What a period's report gives: refused or unreadable, an evaluation error, or hit pages.
struct PeriodBehaviour {
    // openError makes openPeriod fail and searchError makes searchPeriod fail. hitPages is what a
    // successful search returns, and 0 means no hits.
    std::optional<common::Error> openError;
    std::optional<common::Error> searchError;
    std::int64_t hitPages = 0;
};

// Records the calls in order. open works as a stack of open period names: close, export and print
// act on the last one opened.
class RecordingFront : public SpecialRunFront {
  public:
    void closeAllReports() override {
        calls.push_back("close all");
        open.clear();
    }
    common::Status openPeriod(const SpecialPeriod& period) override {
        // operator[] gives an unlisted period default behaviour: it opens and has 0 hit pages.
        const PeriodBehaviour& b = behaviour[period.name];
        if (b.openError) return *b.openError;
        open.push_back(period.name);
        return common::Ok{};
    }
    common::Result<std::int64_t> searchPeriod(const SpecialPeriod& period) override {
        const PeriodBehaviour& b = behaviour[period.name];
        if (b.searchError) return *b.searchError;
        return b.hitPages;
    }
    void periodDone(const SpecialPeriod&, const std::string& line) override {
        streamed.push_back(line);
    }
    void closeReport() override {
        calls.push_back("close " + open.back());
        open.pop_back();
    }
    // Returns false only for the first report while confirmFirst is off, which declines the first
    // dialog.
    bool exportReport(bool first) override {
        calls.push_back((first ? "export first " : "export ") + open.back());
        return confirmFirst || !first;
    }
    bool printReport(bool first) override {
        calls.push_back((first ? "print first " : "print ") + open.back());
        return confirmFirst || !first;
    }
    void finishRun(SpecialAction) override { calls.push_back("finish"); }

    std::map<std::string, PeriodBehaviour> behaviour;
    std::vector<std::string> calls;
    std::vector<std::string> open;
    std::vector<std::string> streamed;
    bool confirmFirst = true;
};

// The selected indices given to run() point into this list.
const std::vector<SpecialPeriod> kPeriods = {
    {"jan", "/a/jan.dat"}, {"fev", "/a/fev.dat"}, {"mar", "/a/mar.dat"}, {"abr", "/a/abr.dat"}};

class SpecialRun : public ::testing::Test {
  protected:
    SpecialRunResult run(SpecialAction action, std::vector<std::size_t> selected) {
        return runSpecialSearch(kPeriods, {action, std::move(selected)}, front, answers);
    }
    RecordingFront front;
    ScriptedAnswers answers;
};

// With the open action, all windows are closed once at the start. fev, which has no hits, is
// closed after its search, and jan and mar stay open. Each status line is streamed as its period
// finishes.
TEST_F(SpecialRun, OpenKeepsTheWindowsWithHitsSideBySide) {
    front.behaviour["jan"].hitPages = 2;
    front.behaviour["mar"].hitPages = 1;
    const SpecialRunResult result = run(SpecialAction::kOpen, {0, 1, 2});
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.statusLines,
              (std::vector<std::string>{"Ok -> jan", "N  -> fev", "Ok -> mar"}));
    EXPECT_EQ(front.streamed, result.statusLines);
    EXPECT_EQ(front.open, (std::vector<std::string>{"jan", "mar"}));
    EXPECT_EQ(front.calls, (std::vector<std::string>{"close all", "close fev", "finish"}));
}

// Every open or search error is shown through answers and gives an "N" line. The run then goes on
// to the next period, closing all reports before each one.
TEST_F(SpecialRun, EveryPeriodProblemIsAStatusLineAndTheRunGoesOn) {
    front.behaviour["jan"].openError = common::Error{
        common::ErrorCode::kRefused, "Usuário ANA não autorizado a abrir o relatório /a/jan.dat"};
    front.behaviour["fev"].openError = common::Error{common::ErrorCode::kIo, "fev.dat: ausente"};
    front.behaviour["mar"].searchError =
        common::Error{common::ErrorCode::kFormat, "Tabela de índice não encontrada"};
    front.behaviour["abr"].hitPages = 3;
    const SpecialRunResult result = run(SpecialAction::kExport, {0, 1, 2, 3});
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.statusLines,
              (std::vector<std::string>{"N  -> jan", "N  -> fev", "N  -> mar", "Ok -> abr"}));
    EXPECT_EQ(answers.messages,
              (std::vector<std::string>{"Usuário ANA não autorizado a abrir o relatório /a/jan.dat",
                                        "fev.dat: ausente", "Tabela de índice não encontrada"}));
    // The first period that has pages to give is the run's first report.
    EXPECT_EQ(front.calls, (std::vector<std::string>{"close all", "close all", "close all",
                                                     "close all", "export first abr", "finish"}));
}

// Each selected period starts with "close all". jan is the first report, mar has no hits, and abr
// is exported or printed without the first flag.
TEST_F(SpecialRun, ExportAndPrintGoOnePeriodAtATimeToOneOutput) {
    for (const char* name : {"jan", "fev", "abr"}) front.behaviour[name].hitPages = 1;
    for (SpecialAction action : {SpecialAction::kExport, SpecialAction::kPrint}) {
        front.calls.clear();
        const std::string verb = action == SpecialAction::kExport ? "export" : "print";
        const SpecialRunResult result = run(action, {0, 2, 3});  // fev not selected
        EXPECT_EQ(result.statusLines,
                  (std::vector<std::string>{"Ok -> jan", "N  -> mar", "Ok -> abr"}));
        EXPECT_EQ(front.calls,
                  (std::vector<std::string>{"close all", verb + " first jan", "close all",
                                            "close all", verb + " abr", "finish"}));
    }
}

// jan has no hits and fev's first print is declined, so the run stops there: mar is never reached,
// finish is never called, and no status lines are returned. kNone makes no front-end call at all.
TEST_F(SpecialRun, DeclinedFirstDialogOrNoActionEndsWithoutStatus) {
    front.behaviour["fev"].hitPages = 1;
    front.behaviour["mar"].hitPages = 1;
    front.confirmFirst = false;
    const SpecialRunResult declined = run(SpecialAction::kPrint, {0, 1, 2});
    EXPECT_FALSE(declined.completed);
    EXPECT_TRUE(declined.statusLines.empty());
    EXPECT_EQ(front.calls, (std::vector<std::string>{"close all", "close all", "print first fev"}));

    front.calls.clear();
    const SpecialRunResult none = run(SpecialAction::kNone, {0, 1, 2});
    EXPECT_FALSE(none.completed);
    EXPECT_TRUE(front.calls.empty());
}

}  // namespace
}  // namespace vellumark::search
