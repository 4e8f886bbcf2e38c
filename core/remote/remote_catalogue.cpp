/*
 * Reads and writes the line-based remote catalogue. LineReader hands out the lines from splitLines
 * one at a time, and readSection reads a count and then that many records through a callback.
 * readRemoteCatalogue chains the seven sections with &&, so the first failure stops the reading.
 * writeRemoteCatalogue emits the same sections in the same order, so its line layout has to stay
 * in step with the record readers.
 */
#include "core/remote/remote_catalogue.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "core/remote/packed_text.h"

namespace vellumark::remote {
namespace {

using common::ErrorCode;
using common::makeError;

class LineReader {
  public:
    explicit LineReader(std::string_view text) : lines_(splitLines(text)) {}

    // Lines not yet consumed; readSection uses this to bound a count before reserving.
    std::size_t remaining() const { return lines_.size() - next_; }
    // Each call consumes one line and returns false only once the lines have run out.
    bool text(std::string& out) {
        if (next_ >= lines_.size()) return false;
        out = lines_[next_++];
        return true;
    }
    // The line is consumed even when it fails. An empty line, a leading "+", surrounding spaces,
    // trailing text or a value outside int32 all fail, so "12 " is refused.
    bool number(std::int32_t& out) {
        std::string line;
        if (!text(line) || line.empty()) return false;
        const char* end = line.data() + line.size();
        auto [ptr, ec] = std::from_chars(line.data(), end, out);
        return ec == std::errc() && ptr == end;
    }
    // Any line other than exactly "T" reads as false, "t" and "1" included; only a missing line
    // fails.
    bool flag(bool& out) {
        std::string line;
        if (!text(line)) return false;
        out = line == "T";
        return true;
    }

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// Reads one section; `record` reads one record and says whether it was well formed.
template <typename T, typename ReadRecord>
bool readSection(LineReader& in, std::size_t linesPerRecord, std::vector<T>& out,
                 ReadRecord record) {
    std::int32_t count = 0;
    // Example: with 20 lines left and 6 lines per record, at most 3 records fit, so a count of 4
    // fails before any memory is reserved.
    if (!in.number(count) || count < 0) return false;
    // A count beyond the lines that follow cannot be right; checked before reserving.
    if (static_cast<std::size_t>(count) > in.remaining() / linesPerRecord) return false;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        T entry;
        // One bad record fails the whole section, and the caller then drops everything read so
        // far.
        if (!record(entry)) return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// The inclusion and exclusion sections share this five-line record layout.
bool readRule(LineReader& in, catalog::UserRule& r) {
    return in.text(r.CodUsu) && in.number(r.CodSis) && in.number(r.CodGrupo) &&
           in.number(r.CodSubGrupo) && in.text(r.CodRel);
}

// Every line ends in CR LF, the same ending joinLines writes.
void put(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}
void put(std::string& out, std::int32_t n) {
    put(out, std::to_string(n));
}
// Counts go through their own function so that a size_t is not narrowed to int32 by the numeric
// put.
void putCount(std::string& out, std::size_t n) {
    put(out, std::to_string(n));
}

}  // namespace

common::Result<catalog::CatalogueLists> readRemoteCatalogue(std::string_view text) {
    LineReader in(text);
    catalog::CatalogueLists lists;
    // The section order and the lines per record here must match the header's layout and
    // writeRemoteCatalogue.
    bool ok =
        readSection(in, 6, lists.reports,
                    [&](catalog::ReportEntry& r) {
                        return in.text(r.CodRel) && in.number(r.CodSis) && in.number(r.CodGrupo) &&
                               in.number(r.CodSubGrupo) && in.flag(r.GrupoAuto) &&
                               in.flag(r.SisAuto);
                    }) &&
        readSection(in, 5, lists.inclusionRules,
                    [&](catalog::UserRule& r) { return readRule(in, r); }) &&
        readSection(in, 5, lists.exclusionRules,
                    [&](catalog::UserRule& r) { return readRule(in, r); }) &&
        readSection(
            in, 2, lists.systems,
            [&](catalog::SystemEntry& s) { return in.number(s.CodSis) && in.text(s.NomeSis); }) &&
        readSection(in, 3, lists.groups,
                    [&](catalog::GroupEntry& g) {
                        return in.number(g.CodSis) && in.number(g.CodGrupo) && in.text(g.NomeGrupo);
                    }) &&
        readSection(in, 4, lists.subgroups,
                    [&](catalog::SubgroupEntry& s) {
                        return in.number(s.CodSis) && in.number(s.CodGrupo) &&
                               in.number(s.CodSubGrupo) && in.text(s.NomeSubGrupo);
                    }) &&
        readSection(in, 3, lists.auxiliarySystems, [&](catalog::AuxiliarySystemEntry& a) {
            return in.text(a.CodRel) && in.number(a.CodSis) && in.number(a.CodGrupo);
        });
    // Every failure gives the same message; which section failed is not reported.
    if (!ok) return makeError(ErrorCode::kFormat, kMalformedCatalogue);
    return lists;
}

std::string writeRemoteCatalogue(const catalog::CatalogueLists& lists) {
    std::string out;
    putCount(out, lists.reports.size());
    for (const auto& r : lists.reports) {
        put(out, r.CodRel);
        put(out, r.CodSis);
        put(out, r.CodGrupo);
        put(out, r.CodSubGrupo);
        // Writing "T" or "F" round-trips, since the reader treats anything other than "T" as
        // false.
        put(out, r.GrupoAuto ? "T" : "F");
        put(out, r.SisAuto ? "T" : "F");
    }
    // Inclusion rules first, then exclusion rules, the order readRemoteCatalogue reads them in.
    for (const auto* rules : {&lists.inclusionRules, &lists.exclusionRules}) {
        putCount(out, rules->size());
        for (const auto& r : *rules) {
            put(out, r.CodUsu);
            put(out, r.CodSis);
            put(out, r.CodGrupo);
            put(out, r.CodSubGrupo);
            put(out, r.CodRel);
        }
    }
    putCount(out, lists.systems.size());
    for (const auto& s : lists.systems) {
        put(out, s.CodSis);
        put(out, s.NomeSis);
    }
    putCount(out, lists.groups.size());
    for (const auto& g : lists.groups) {
        put(out, g.CodSis);
        put(out, g.CodGrupo);
        put(out, g.NomeGrupo);
    }
    putCount(out, lists.subgroups.size());
    for (const auto& s : lists.subgroups) {
        put(out, s.CodSis);
        put(out, s.CodGrupo);
        put(out, s.CodSubGrupo);
        put(out, s.NomeSubGrupo);
    }
    putCount(out, lists.auxiliarySystems.size());
    for (const auto& a : lists.auxiliarySystems) {
        put(out, a.CodRel);
        put(out, a.CodSis);
        put(out, a.CodGrupo);
    }
    return out;
}

}  // namespace vellumark::remote
