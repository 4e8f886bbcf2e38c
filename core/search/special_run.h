#pragma once
// The special-search run: the kept easy query evaluated on the report of every selected
// period, in order, with one action (open, export or print) for the whole run. Every
// period's problem (refused, missing or unreadable report, no index tables for the query)
// is shown, noted "N  -> " on its status line, and the run goes on.
//
// The run owns the order and the flags; the front end (window or command line) owns the
// reports and does each step through SpecialRunFront. Messages and the "Pesquisando"
// notice go through common::Interaction.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/search/special_script.h"

namespace vellumark::search {

inline constexpr std::string_view kSpecialFoundPrefix = "Ok -> ";
inline constexpr std::string_view kSpecialNotFoundPrefix = "N  -> ";
inline constexpr std::string_view kNoSpecialScriptMessage =
    "Nenhum script de pesquisa especial carregado...";
inline constexpr std::string_view kNoPeriodSelectedMessage = "Nenhum período selecionado";

enum class SpecialAction {
    kNone,  // the chooser was closed without one of its buttons: nothing runs
    kOpen,
    kExport,
    kPrint,
};

// What the period chooser decided: items of the period list (from 0, ascending) and action.
struct SpecialChoice {
    SpecialAction action = SpecialAction::kNone;
    std::vector<std::size_t> selected;
};

class SpecialRunFront {
  public:
    virtual ~SpecialRunFront() = default;

    virtual void closeAllReports() = 0;
    // The access check on the period's data file, then the open. A refusal is an error whose
    // message is the whole refusal text ("Usuário ... não autorizado a abrir o relatório ");
    // any other failure carries its own message. Nothing stays open on failure.
    virtual common::Status openPeriod(const SpecialPeriod& period) = 0;
    // Evaluates the kept query on the report just opened and shows its first hit page (or
    // tells that nothing was found): the number of hit pages, or the evaluation's error.
    virtual common::Result<std::int64_t> searchPeriod(const SpecialPeriod& period) = 0;
    // Called with each status line as soon as it is known.
    virtual void periodDone(const SpecialPeriod& period, const std::string& statusLine) = 0;
    // Open action: the report just searched found nothing.
    virtual void closeReport() = 0;
    // Export or print the hit pages of the report just searched. For the first report of
    // the run the person confirms the dialog; false when they do not, which ends the run.
    // Later reports go to the same output and never ask.
    virtual bool exportReport(bool firstReport) = 0;
    virtual bool printReport(bool firstReport) = 0;
    // After the last period: complete the run's output (the export's one document or file,
    // the print job) and hand it to the person.
    virtual void finishRun(SpecialAction action) = 0;
};

struct SpecialRunResult {
    // False when nothing ran (no action chosen) or the first export or print dialog was not
    // confirmed: then no status is shown.
    bool completed = false;
    std::vector<std::string> statusLines;
};

// Runs the choice over `periods` (the script's period list). Only periods with hit pages are
// exported or printed; the first of them is the run's first report.
SpecialRunResult runSpecialSearch(const std::vector<SpecialPeriod>& periods,
                                  const SpecialChoice& choice, SpecialRunFront& front,
                                  common::Interaction& interaction);

}  // namespace vellumark::search
