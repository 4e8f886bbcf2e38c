// Page bytes come from report files: any bytes must give the page text the store decodes
// when nothing is masked, and masking must keep every line and its line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/render/page_text.h"
#include "core/store/page_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using namespace vellumark;
    render::PageTextOptions options;
    options.comprimeBrancos = data[0] & 1;
    options.report133CC = data[0] & 2;
    options.form = data[0] & 4 ? render::PageTextForm::kStored : render::PageTextForm::kConverted;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    static render::PageText plain;  // kept between inputs, as readers keep it between pages
    render::buildPageText(bytes, options, plain);
    static store::DecodedPage decoded;
    const bool stored = options.form == render::PageTextForm::kStored;
    if (store::Decripta(bytes, options.comprimeBrancos, options.report133CC, stored, decoded)) {
        if (plain.budgetExceeded() || plain.text() != decoded.PaginaAcertada) std::abort();
    } else if (!plain.budgetExceeded()) {
        std::abort();
    }

    // A rule blanking columns 2 to 4 of every other line, as field blocking does.
    options.blocker = [](const std::string& line, int number) {
        if (number % 2 == 0) return line;
        std::string masked = line;
        if (masked.size() < 4) masked.resize(4, ' ');
        masked.replace(1, 3, "   ");
        return masked;
    };
    static render::PageText masked;
    render::buildPageText(bytes, options, masked);
    if (masked.budgetExceeded()) return 0;
    if (options.comprimeBrancos) return 0;  // runs are then read as the screen reads them
    if (masked.lineCount() != plain.lineCount()) std::abort();
    for (std::size_t i = 0; i < masked.lineCount(); ++i) {
        if (masked.line(i).size() < plain.line(i).size()) std::abort();
    }
    return 0;
}
