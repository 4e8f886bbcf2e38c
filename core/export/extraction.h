#pragma once
// The data extractor's run: the pages of a report, line by line, through a script's fields,
// out to a text file (Windows-1252, CR LF). Pages are read with the page-range reader as their
// masked page text, the page as stored (render::PageText). The script is checked whole before the
// output is opened, so a bad cell leaves no file behind. The person is reached only through
// common::Interaction (messages, the existing-file question, progress, stop).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "core/common/interaction.h"
#include "core/export/export_engine.h"
#include "core/export/extract_script.h"
#include "core/render/field_blocker.h"
#include "core/store/page_range_reader.h"
#include "core/store/report_document.h"

namespace vellumark::exporting {

inline constexpr std::string_view kExtractionEndMessage = "Fim de extração";
inline constexpr std::string_view kExtractionBlockedMessage = render::kExtractionBlockedMessage;
inline constexpr std::string_view kFirstLineMessage = "Linha inicial inválida";
inline constexpr std::string_view kLastLineMessage = "Linha final inválida";

struct ExtractionRequest {
    ExtractScript script;
    // Pages FIRST to LAST in place of the script's range.
    std::optional<std::pair<std::int32_t, std::int32_t>> pages;
    std::filesystem::path output;
    bool toStandardOutput = false;
    ExistingFilePolicy existingFile = ExistingFilePolicy::kAsk;
    bool announceEnd = true;  // "Fim de extração" when every page went through
    unsigned threads = store::PageRangeOptions::defaultThreads();
};

struct ExtractionContext {
    ExtractionContext(store::ReportDocument& document, common::Interaction& interaction)
        : document(document), interaction(interaction) {}

    store::ReportDocument& document;
    common::Interaction& interaction;
    // The user has field-blocking rules on this report: nothing may be extracted.
    bool hasBlockingRules = false;
    render::FieldBlocker blocker;
};

enum class ExtractionOutcome {
    kFinished,   // every page of the range went through
    kCancelled,  // stopped by the person between lines; what was written is complete
    kStopped,    // refused, a date failed or the output failed; the message was shown
};

struct ExtractionResult {
    ExtractionOutcome outcome = ExtractionOutcome::kStopped;
    int pageErrors = 0;  // pages whose message was shown and that were left out
};

ExtractionResult runExtraction(ExtractionContext& context, const ExtractionRequest& request);

}  // namespace vellumark::exporting
