// Field-blocking rules come from the catalogue, lines from reports: any rules over any line
// must give a line, and a line no rule covers comes back unchanged. Input: a line number byte,
// a rule count byte, 16 bytes per rule (first line, last line, column, width), then the line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/catalog/field_blocking_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::catalog;
    if (size < 2) return 0;
    const int line = data[0];
    std::size_t count = data[1] % 8;
    std::size_t at = 2;
    ArrayOfTgArrBloqCampos rules;
    bool covered = false;
    for (std::size_t r = 0; r < count && at + 16 <= size; ++r, at += 16) {
        std::int32_t v[4];
        std::memcpy(v, data + at, sizeof v);
        TgArrBloqCampos rule;
        rule.LINHAI = v[0];
        rule.LINHAF = v[1];
        rule.COLUNA = v[2];
        rule.TAMANHO = v[3];
        covered = covered || (line >= rule.LINHAI && line <= rule.LINHAF);
        rules.push_back(rule);
    }
    const std::string text(reinterpret_cast<const char*>(data + at), size - at);
    const std::string masked = TrataBloqueio(rules, text, line);
    if (!covered && masked != text) __builtin_trap();
    return 0;
}
