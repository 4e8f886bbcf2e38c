#pragma once
// The last easy query run in one report window: its hits and the hit page shown.
#include "core/search/hit.h"
#include "core/search/search_results.h"

namespace vellumark::gui {

struct ReportHits {
    bool temPesquisa = false;        // a query has been run in this window
    search::HitList gridQueryFacil;  // in page order
    search::TgRegPsq RegPsq;         // the search-result record of the hit page shown
    int Ocorre = 0;                  // records in the search-result file (hit pages)
};

}  // namespace vellumark::gui
