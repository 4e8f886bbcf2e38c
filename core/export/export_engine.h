#pragma once
// The export ("Descompactar"): pages of an open report, by scope, through an optional column
// template, out to one target. Every page's text is the masked page text as stored
// (render::PageText); the PDF target draws the masked display lines as the window does. The
// person is reached only through common::Interaction (messages, existing-file questions,
// progress, cancel between pages); the clipboard through exporting::Clipboard.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/export/document_outputs.h"
#include "core/export/export_run_state.h"
#include "core/export/export_template.h"
#include "core/export/text_output.h"
#include "core/render/field_blocker.h"
#include "core/render/page_model.h"
#include "core/store/report_document.h"

namespace vellumark::exporting {

inline constexpr std::string_view kExportEndMessage = "Fim da Descompactação!";
inline constexpr std::string_view kCancelledMessage = "Cancelado pelo usuário";
inline constexpr std::string_view kBlockedMessage = render::kExportBlockedMessage;
// Yes replaces the file, No appends to it, Cancel stops.
inline constexpr std::string_view kReplaceOrAppendQuestion =
    "O arquivo informado já existe. Deseja substituir o arquivo atual com os dados desta "
    "descompactação ? \nClique: [Yes] para substituir; [No] para adcionar novos dados ao "
    "arquivo existente; [Cancel] para cancelar a operação.";

// Asks kReplaceOrAppendQuestion: kReplace or kAppend, nothing when the person cancels.
std::optional<OpenMode> askReplaceOrAppend(common::Interaction& interaction);

enum class ExportTarget { kTextFile, kClipboard, kWord, kSpreadsheet, kPdf };

enum class ExistingFilePolicy {
    kAsk,      // the system's questions through the interaction
    kReplace,  // replace without asking
    kAppend,   // text targets: add to the end
    kRefuse,   // "Arquivo já Existe" and stop
};

// One page with search hits and the report lines (from 1) that carry them.
struct HitPage {
    std::int32_t page = 0;
    std::vector<int> lines;
};

// The search results of the report window, record by record (from 1). A record without a
// page gives nothing; a record that cannot be read gives an error.
class HitList {
  public:
    virtual ~HitList() = default;
    virtual std::int64_t count() const = 0;
    virtual common::Result<std::optional<HitPage>> record(std::int64_t k) = 0;
};

struct ExportScope {
    enum class Kind { kCurrentPage, kHits, kRange };
    Kind kind = Kind::kCurrentPage;
    std::int32_t first = 1;  // the current page, or the range
    std::int32_t last = 1;
    HitList* hits = nullptr;    // kHits
    bool onlyHitLines = false;  // kHits: "Apenas as Linhas com Pesquisa"
};

struct ExportRequest {
    ExportTarget target = ExportTarget::kTextFile;
    ExportScope scope;
    // The chosen name; not used by the clipboard. A PDF is always saved with ".pdf".
    std::filesystem::path output;
    bool toStandardOutput = false;  // text target only
    ExistingFilePolicy existingFile = ExistingFilePolicy::kAsk;
    std::optional<ExportTemplate> exportTemplate;
    bool removeBlankLines = false;
    bool original = false;  // "Formato Original": carriage control kept
    bool announceEnd = true;
    // A run over several reports: the first export creates the run's output (the name,
    // target and existing-file rule of that export decide it) and leaves it open; later
    // exports write to it, whatever their own target and name. The caller finishes it.
    ExportRunState* run = nullptr;
};

struct ExportContext {
    ExportContext(store::ReportDocument& document, common::Interaction& interaction,
                  std::filesystem::path workDirectory)
        : document(document), interaction(interaction), workDirectory(std::move(workDirectory)) {}

    store::ReportDocument& document;
    common::Interaction& interaction;
    std::filesystem::path workDirectory;  // the private work folder
    // True when the user has field-blocking rules on this report: nothing may be exported.
    bool hasBlockingRules = false;
    render::FieldBlocker blocker;
    render::FontSpec screenFont;  // the window's screen font
    Clipboard* clipboard = nullptr;
    long spreadsheetRowLimit = kMaxSpreadsheetRows;
    std::function<void(std::int32_t page)> showPage;  // the page being exported
};

enum class ExportOutcome {
    kFinished,   // every page of the scope went out
    kCancelled,  // stopped between pages by the person (or the sheet was full); output complete
    kStopped,    // refused or failed; the message was shown; nothing reported as finished
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::kStopped;
    std::filesystem::path written;  // the file written (the ".pdf" name for a PDF)
    int pageErrors = 0;             // pages whose message was shown and that were left out
};

ExportResult runExport(ExportContext& context, const ExportRequest& request);

// The refusals of a request's target and scope, which come before its output name is asked:
// a PDF of hit lines, a search scope without results, pages outside the report's `pageCount`.
// The error carries the system's message.
common::Status checkExportScope(const ExportRequest& request, std::int32_t pageCount);

// What a bad first or last page of a range says.
inline constexpr std::string_view kFirstPageMessage = "Valor Inicial Inválido ";
inline constexpr std::string_view kLastPageMessage = "Valor Final Inválido ";

// Pages FIRST to LAST typed in the dialog's edits, checked against `pageCount` with the
// messages above.
common::Result<std::pair<std::int32_t, std::int32_t>> pageRangeFromEdits(const std::string& first,
                                                                         const std::string& last,
                                                                         std::int32_t pageCount);

// The name the save dialog proposes: "YYYYMMDDHHNNSS".
std::string defaultExportName(const std::tm& localTime);

// The PDF name of a chosen name: its extension replaced by ".pdf".
std::filesystem::path pdfNameFor(const std::filesystem::path& chosen);

}  // namespace vellumark::exporting
