#include "core/render/display_lines.h"

#include <string>

namespace vellumark::render {
namespace {

// Walks the page bytes once, keeping the state the parse needs between lines.
class DisplayLineBuilder {
  public:
    DisplayLineBuilder(const DisplayLineOptions& options, PageDisplayLines& out)
        : options_(options), out_(out) {}

    void markHits() {
        out_.MarcaAtu = options_.marca;
        if (!options_.marca) return;
        for (const LineHit& hit : options_.hits) {
            if (hit.linha < 1 || hit.linha > kMaxDisplayLines) continue;
            out_.ArrBol[hit.linha] = true;
            int j = hit.campo - 'A' + 1;
            if (j >= 1 && j <= kMarkedFields) {
                TgArrPag& line = out_.ArrPag[hit.linha - 1];
                line.Campos[j] = true;
                line.CamposL[j] = true;
            }
        }
    }

    void parse(std::string_view bytes) {
        // The final byte, the line feed ending the last line, is not read.
        const std::size_t end = bytes.empty() ? 0 : bytes.size() - 1;
        for (std::size_t k = 0; k < end && !out_.budgetExceeded; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            if (byte == '\r') {
                completeLine();
            } else if (byte == '\n') {
                if (roomForReportLine()) {
                    ++out_.ILinha;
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
            } else if (text_.size() < kMaxDisplayLineWidth) {
                text_.push_back(static_cast<char>(byte));
            } else {
                overBudget();
            }
        }
        if (out_.budgetExceeded) {
            out_ = PageDisplayLines{};
            out_.budgetExceeded = true;
            return;
        }
        if (out_.lineLimitExceeded) --out_.ILinha;
    }

  private:
    void appendBlanks(std::size_t count) {
        if (text_.size() + count > kMaxDisplayLineWidth) return overBudget();
        text_.append(count, ' ');
    }

    void overBudget() { out_.budgetExceeded = true; }

    bool roomForLine() const { return out_.ILinha + 1 < kMaxDisplayLines; }

    // At the limit the last slot is reused by every further report line.
    bool roomForReportLine() {
        if (roomForLine()) return true;
        out_.lineLimitExceeded = true;
        return false;
    }

    Colour nextBand() {
        Colour c = banded_ ? options_.bandColour : kWhite;
        banded_ = !banded_;
        return c;
    }

    void addBlankLine(char control) {
        TgArrPag& line = out_.ArrPag[out_.ILinha];
        line.LinhaRel.assign(kReportLineWidth, ' ');
        line.CorDeFundo = nextBand();
        line.CorDaFonte = kBlack;
        line.Active = true;
        line.ComandoDeCarro = control;
        writeText(line.LinhaRel, false);
    }

    void writeText(const std::string& text, bool marked) {
        if (out_.pageText.size() + text.size() + 3 > kMaxPageTextBytes) return overBudget();
        if (marked) out_.pageText.push_back(kMarkedLinePrefix);
        out_.pageText += text;
        out_.pageText += "\r\n";
    }

    void completeLine() {
        char control = ' ';
        if (options_.report133CC) {
            if (!text_.empty()) {
                control = text_[0];
                text_[0] = ' ';
            }
            out_.ArrPag[out_.ILinha].ComandoDeCarro = control;
            if (control == '0' && roomForLine()) {
                addBlankLine('0');
                ++out_.ILinha;
                out_.ArrPag[out_.ILinha].ComandoDeCarro = ' ';
            }
        }

        TgArrPag& line = out_.ArrPag[out_.ILinha];
        line.TemPesquisa = false;
        if (options_.marca && reportLine_ >= 1 && reportLine_ <= kMaxDisplayLines &&
            out_.ArrBol[reportLine_]) {
            line.TemPesquisa = true;
            line.CamposT = out_.ArrPag[reportLine_ - 1].Campos;
        }
        line.CorDeFundo = nextBand();
        line.CorDaFonte = kBlack;
        if (text_.size() < kReportLineWidth &&
            (!options_.marca || line.CorDeFundo == options_.bandColour)) {
            text_.append(kReportLineWidth - text_.size(), ' ');
        }
        // Masked before it is kept or written: no copy of a blocked column exists past here.
        line.LinhaRel = applyBlocking(options_.blocker, text_, out_.ILinha + 1);
        line.Active = true;
        writeText(line.LinhaRel, line.TemPesquisa);
        text_.clear();

        // Blank lines of carriage control that would pass the last slot are dropped: they
        // must not push the text of the last line out.
        if (options_.report133CC && control == '-' && roomForLine()) {
            ++out_.ILinha;
            addBlankLine(' ');
        }
    }

    const DisplayLineOptions& options_;
    PageDisplayLines& out_;
    std::string text_;
    int reportLine_ = 1;
    bool banded_ = false;
};

}  // namespace

PageDisplayLines buildDisplayLines(std::string_view pageBytes, const DisplayLineOptions& options) {
    PageDisplayLines out;
    DisplayLineBuilder builder(options, out);
    builder.markHits();
    builder.parse(pageBytes);
    return out;
}

std::string pageBudgetMessage(int page) {
    return "Página " + std::to_string(page) + " grande demais para exibir: uma linha passa de " +
           std::to_string(kMaxDisplayLineWidth) + " caracteres ou o texto passa de " +
           std::to_string(kMaxPageTextBytes / (std::size_t{1024} * 1024)) + " MB.";
}

}  // namespace vellumark::render
