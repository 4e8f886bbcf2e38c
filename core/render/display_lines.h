#pragma once
// The display lines of one page: the inflated page bytes parsed into at most 513 lines with
// their band colours, carriage-control blank lines and search marks, plus the text written to
// the window's page text file. This is the one place report text is laid out into lines: with
// a blocker in the options every line and the page text come out masked, so whatever shows or
// writes them (screen, copy, CLI, export, print, find, service) cannot leak a blocked column.
// A pure function: no files, no messages (the caller shows kLineLimitMessage when
// `lineLimitExceeded` is set, and the page's budget message when `budgetExceeded` is set).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/colour.h"
#include "core/render/field_blocker.h"

namespace vellumark::render {

inline constexpr int kMaxDisplayLines = 513;
inline constexpr std::size_t kReportLineWidth = 133;
inline constexpr int kMarkedFields = 10;  // search field letters A to J get field marks
inline constexpr char kMarkedLinePrefix = '\x01';
inline constexpr std::string_view kLineLimitMessage =
    "Página excedeu o limite de 500 linhas, descartando excesso...";
// Output budget of one page: blank runs and padding can expand a small page into gigabytes,
// so a line wider than this, or page text larger than this, fails the page.
inline constexpr std::size_t kMaxDisplayLineWidth = std::size_t{8} * 1024;
inline constexpr std::size_t kMaxPageTextBytes = std::size_t{16} * 1024 * 1024;

// Index 0 is unused so that element j is field letter j (A = 1).
using FieldFlags = std::array<bool, kMarkedFields + 1>;

struct TgArrPag {
    bool Active = false;
    int Left = 0;
    int Top = 0;
    int FontHeight = 0;
    int FontSize = 0;
    Colour CorDeFundo = kWhite;
    Colour CorDaFonte = kBlack;
    bool TemLocaliza = false;
    bool TemPesquisa = false;
    FieldFlags Campos{};   // hit fields of the report line with this index
    FieldFlags CamposT{};  // hit fields of this display line
    FieldFlags CamposL{};
    std::string FontName;
    std::string LinhaRel;  // Windows-1252 text
    int FontStyle = 0;
    char ComandoDeCarro = ' ';        // carriage control of the report line starting here
    std::vector<ColumnSpan> blanked;  // columns of LinhaRel the user's field blocking blanked
};

using TgPagVellumark = std::array<TgArrPag, kMaxDisplayLines>;
// Indexed by report line, 1 to 513 (index 0 unused).
using TgArrBol = std::array<bool, kMaxDisplayLines + 1>;

// One search hit on the page: its field letter and report line (from 1).
struct LineHit {
    char campo = 'A';
    int linha = 1;
};

struct DisplayLineOptions {
    bool comprimeBrancos = false;  // bytes with the high bit set are blank runs
    bool report133CC = false;      // first column is carriage control
    Colour bandColour = kWhite;
    bool marca = false;         // build search marks from `hits`
    std::vector<LineHit> hits;  // the hits lying on this page
    FieldBlocker blocker;       // the user's field blocking; empty for no rules
};

struct PageDisplayLines {
    TgPagVellumark ArrPag{};
    TgArrBol ArrBol{};
    int ILinha = 0;  // index of the last display line
    bool MarcaAtu = false;
    bool lineLimitExceeded = false;
    // The page passed kMaxDisplayLineWidth or kMaxPageTextBytes: it comes out empty.
    bool budgetExceeded = false;
    // Page text file contents: one CR LF line per display line written (an overprinted line
    // is written once per piece, each masked as its display line), marked lines prefixed by
    // kMarkedLinePrefix.
    std::string pageText;

    int lineCount() const { return ILinha + 1; }
};

PageDisplayLines buildDisplayLines(std::string_view pageBytes, const DisplayLineOptions& options);

// The texts alone of the display lines: `lines[i]` for i below `lineCount` is exactly
// `ArrPag[i].LinhaRel` of buildDisplayLines with the same options (masked, overprints and
// carriage control as on screen); nothing else is laid out. For readers that walk many pages
// for their text; `lines` keeps its strings from page to page.
struct DisplayLineTexts {
    std::vector<std::string> lines;  // may hold more than lineCount slots
    int lineCount = 1;
    bool lineLimitExceeded = false;
    bool budgetExceeded = false;  // the page comes out as one empty line
};

void buildDisplayLineTexts(std::string_view pageBytes, const DisplayLineOptions& options,
                           DisplayLineTexts& out);

// The message shown for a page that passed the output budget.
std::string pageBudgetMessage(int page);

}  // namespace vellumark::render
