#pragma once
// The field-blocking hook: given a line's text and its number (from 1), returns the text to
// show, and on request where in that text the blanked columns lie, so a window can show that
// data is hidden rather than missing. Empty means no blocking rules exist and the text shows as
// it is.
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark::render {

// Page text that leaves the program as data is refused while blocking rules exist.
inline constexpr std::string_view kExportBlockedMessage =
    "Você tem bloqueio de campos neste relatório, não poderá exportar dados...";
inline constexpr std::string_view kExtractionBlockedMessage =
    "Você tem bloqueio de campos neste relatório, não poderá extrair dados...";

// What a window says over a blanked field, so hidden data is not taken for missing data.
inline constexpr std::string_view kBlockedFieldHint = "Campo bloqueado para o seu usuário";

// Columns of a masked line that were blanked: `first` counts from 1.
struct ColumnSpan {
    int first = 1;
    int count = 0;
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

class FieldBlocker {
  public:
    // Masks `line`; when `blanked` is given, also fills it with the blanked columns of the
    // result, in column order, without overlaps.
    using Masker = std::function<std::string(const std::string& line, int lineNumber,
                                             std::vector<ColumnSpan>* blanked)>;

    FieldBlocker() = default;
    explicit FieldBlocker(Masker masker) : masker_(std::move(masker)) {}
    // A hook that only rewrites the text (the service's and tests' own rules): it names no
    // blanked columns.
    template <class F>
    requires std::is_invocable_r_v<std::string, F, const std::string&, int> FieldBlocker(
        F textOnly)  // NOLINT(google-explicit-constructor): stands in for a function
        : masker_([f = std::move(textOnly)](const std::string& line, int lineNumber,
                                            std::vector<ColumnSpan>*) {
              return f(line, lineNumber);
          }) {}

    explicit operator bool() const { return static_cast<bool>(masker_); }
    std::string operator()(const std::string& line, int lineNumber) const {
        return masker_(line, lineNumber, nullptr);
    }
    std::string mask(const std::string& line, int lineNumber,
                     std::vector<ColumnSpan>& blanked) const {
        blanked.clear();
        return masker_(line, lineNumber, &blanked);
    }

  private:
    Masker masker_;
};

inline std::string applyBlocking(const FieldBlocker& blocker, const std::string& line,
                                 int lineNumber) {
    return blocker ? blocker(line, lineNumber) : line;
}

}  // namespace vellumark::render
