#include "core/render/display_lines.h"

#include <string>

namespace vellumark::render {
namespace {

// Where the parse puts its lines: the whole layout (PageDisplayLines), or the texts alone
// (DisplayLineTexts), so that readers of text get exactly the lines the screen shows.
struct FullLayout {
    PageDisplayLines& out;

    std::string& text(int i) { return out.ArrPag[static_cast<std::size_t>(i)].LinhaRel; }
    TgArrPag* line(int i) { return &out.ArrPag[static_cast<std::size_t>(i)]; }
    bool* marked(int reportLine) { return &out.ArrBol[static_cast<std::size_t>(reportLine)]; }
    void write(std::string_view text, bool marked) {
        if (marked) out.pageText.push_back(kMarkedLinePrefix);
        out.pageText += text;
        out.pageText += "\r\n";
    }
    void clear() { out = PageDisplayLines{}; }
    void finish(int) {}
    int& ILinha() { return out.ILinha; }
    bool& lineLimitExceeded() { return out.lineLimitExceeded; }
    bool& budgetExceeded() { return out.budgetExceeded; }
};

struct TextsOnly {
    explicit TextsOnly(DisplayLineTexts& texts) : out(texts) {}

    DisplayLineTexts& out;
    TgArrBol hitLines{};
    int cleared = 0;  // slots below this one were emptied for this page

    std::string& text(int i) {
        reach(i);
        return out.lines[static_cast<std::size_t>(i)];
    }
    static TgArrPag* line(int) { return nullptr; }
    bool* marked(int reportLine) { return &hitLines[static_cast<std::size_t>(reportLine)]; }
    // Readers of texts want the lines alone, not the page text file.
    static void write(std::string_view, bool) {}
    void clear() {
        cleared = 0;
        out.lineCount = 1;
        reach(0);
    }
    // Slots of lines that were never ended are empty, as in a fresh layout.
    void finish(int last) {
        reach(last);
        out.lineCount = last + 1;
    }
    int& ILinha() { return ILinha_; }
    bool& lineLimitExceeded() { return out.lineLimitExceeded; }
    bool& budgetExceeded() { return out.budgetExceeded; }

  private:
    void reach(int i) {
        if (out.lines.size() <= static_cast<std::size_t>(i))
            out.lines.resize(static_cast<std::size_t>(i) + 1);
        for (; cleared <= i; ++cleared) out.lines[static_cast<std::size_t>(cleared)].clear();
    }
    int ILinha_ = 0;
};

// Walks the page bytes once, keeping the state the parse needs between lines.
template <class Layout>
class DisplayLineBuilder {
  public:
    DisplayLineBuilder(const DisplayLineOptions& options, Layout layout)
        : options_(options), out_(layout) {}

    void markHits() {
        if (!options_.marca) return;
        for (const LineHit& hit : options_.hits) {
            if (hit.linha < 1 || hit.linha > kMaxDisplayLines) continue;
            *out_.marked(hit.linha) = true;
            int j = hit.campo - 'A' + 1;
            if (TgArrPag* line = out_.line(hit.linha - 1); line && j >= 1 && j <= kMarkedFields) {
                line->Campos[j] = true;
                line->CamposL[j] = true;
            }
        }
    }

    void parse(std::string_view bytes) {
        // The final byte, the line feed ending the last line, is not read.
        const std::size_t end = bytes.empty() ? 0 : bytes.size() - 1;
        for (std::size_t k = 0; k < end && !out_.budgetExceeded(); ++k) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            if (byte == '\r') {
                completeLine();
            } else if (byte == '\n') {
                if (roomForReportLine()) {
                    ++out_.ILinha();
                    ++reportLine_;
                }
            } else if (options_.comprimeBrancos && byte == 0x80) {
                // The count byte is within the buffer even when it is the unread final byte.
                std::size_t count = 256;
                if (k + 1 < bytes.size()) {
                    auto n = static_cast<unsigned char>(bytes[++k]);
                    if (n != 0) count = n;
                }
                appendBlanks(count);
            } else if (options_.comprimeBrancos && byte > 0x80) {
                appendBlanks(byte - 0x80u);
            } else {
                // Plain text up to the next line end or run byte is appended whole.
                std::size_t stop = k + 1;
                while (stop < end && isPlain(static_cast<unsigned char>(bytes[stop]))) ++stop;
                if (text_.size() + (stop - k) > kMaxDisplayLineWidth) {
                    overBudget();
                } else {
                    text_.append(bytes.data() + k, stop - k);
                }
                k = stop - 1;
            }
        }
        if (out_.budgetExceeded()) {
            out_.clear();
            out_.budgetExceeded() = true;
            return;
        }
        if (out_.lineLimitExceeded()) --out_.ILinha();
        out_.finish(out_.ILinha());
    }

  private:
    bool isPlain(unsigned char byte) const {
        return byte != '\r' && byte != '\n' && (byte < 0x80 || !options_.comprimeBrancos);
    }

    void appendBlanks(std::size_t count) {
        if (text_.size() + count > kMaxDisplayLineWidth) return overBudget();
        text_.append(count, ' ');
    }

    void overBudget() { out_.budgetExceeded() = true; }

    bool roomForLine() { return out_.ILinha() + 1 < kMaxDisplayLines; }

    // At the limit the last slot is reused by every further report line.
    bool roomForReportLine() {
        if (roomForLine()) return true;
        out_.lineLimitExceeded() = true;
        return false;
    }

    Colour nextBand() {
        Colour c = banded_ ? options_.bandColour : kWhite;
        banded_ = !banded_;
        return c;
    }

    void addBlankLine(char control) {
        std::string& text = out_.text(out_.ILinha());
        text.assign(kReportLineWidth, ' ');
        const Colour band = nextBand();
        if (TgArrPag* line = out_.line(out_.ILinha())) {
            line->CorDeFundo = band;
            line->CorDaFonte = kBlack;
            line->Active = true;
            line->ComandoDeCarro = control;
        }
        writeText(text, false);
    }

    void writeText(const std::string& text, bool marked) {
        if (pageTextBytes_ + text.size() + 3 > kMaxPageTextBytes) return overBudget();
        pageTextBytes_ += text.size() + 2 + (marked ? 1 : 0);
        out_.write(text, marked);
    }

    void completeLine() {
        char control = ' ';
        if (options_.report133CC) {
            if (!text_.empty()) {
                control = text_[0];
                text_[0] = ' ';
            }
            if (TgArrPag* line = out_.line(out_.ILinha())) line->ComandoDeCarro = control;
            if (control == '0' && roomForLine()) {
                addBlankLine('0');
                ++out_.ILinha();
                if (TgArrPag* line = out_.line(out_.ILinha())) line->ComandoDeCarro = ' ';
            }
        }

        const bool hitLine = options_.marca && reportLine_ >= 1 &&
                             reportLine_ <= kMaxDisplayLines && *out_.marked(reportLine_);
        const Colour band = nextBand();
        if (TgArrPag* line = out_.line(out_.ILinha())) {
            line->TemPesquisa = hitLine;
            if (hitLine) line->CamposT = out_.line(reportLine_ - 1)->Campos;
            line->CorDeFundo = band;
            line->CorDaFonte = kBlack;
            line->Active = true;
        }
        if (text_.size() < kReportLineWidth && (!options_.marca || band == options_.bandColour)) {
            text_.append(kReportLineWidth - text_.size(), ' ');
        }
        // Masked before it is kept or written: no copy of a blocked column exists past here.
        std::string& kept = out_.text(out_.ILinha());
        if (TgArrPag* line = out_.line(out_.ILinha()); line && options_.blocker) {
            kept = options_.blocker.mask(text_, out_.ILinha() + 1, line->blanked);
        } else if (options_.blocker) {
            kept = options_.blocker(text_, out_.ILinha() + 1);
        } else {
            kept.assign(text_);
        }
        writeText(kept, hitLine);
        text_.clear();

        // Blank lines of carriage control that would pass the last slot are dropped: they
        // must not push the text of the last line out.
        if (options_.report133CC && control == '-' && roomForLine()) {
            ++out_.ILinha();
            addBlankLine(' ');
        }
    }

    const DisplayLineOptions& options_;
    Layout out_;
    std::string text_;
    std::size_t pageTextBytes_ = 0;
    int reportLine_ = 1;
    bool banded_ = false;
};

}  // namespace

PageDisplayLines buildDisplayLines(std::string_view pageBytes, const DisplayLineOptions& options) {
    PageDisplayLines out;
    out.MarcaAtu = options.marca;
    DisplayLineBuilder<FullLayout> builder(options, FullLayout{out});
    builder.markHits();
    builder.parse(pageBytes);
    return out;
}

void buildDisplayLineTexts(std::string_view pageBytes, const DisplayLineOptions& options,
                           DisplayLineTexts& out) {
    out.lineLimitExceeded = false;
    out.budgetExceeded = false;
    TextsOnly layout{out};
    layout.clear();
    DisplayLineBuilder<TextsOnly&> builder(options, layout);
    builder.markHits();
    builder.parse(pageBytes);
}

std::string pageBudgetMessage(int page) {
    return "Página " + std::to_string(page) + " grande demais para exibir: uma linha passa de " +
           std::to_string(kMaxDisplayLineWidth) + " caracteres ou o texto passa de " +
           std::to_string(kMaxPageTextBytes / (std::size_t{1024} * 1024)) + " MB.";
}

}  // namespace vellumark::render
