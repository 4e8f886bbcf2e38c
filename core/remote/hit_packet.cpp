/*
 * Writes a list of remote hits as an XML data packet and reads such a packet back into hits. The
 * writer declares four fields and one ROW per hit. The reader takes the field names from the
 * packet's own metadata and then looks up each row's attributes by position among those names.
 */
#include "core/remote/hit_packet.h"

#include <charconv>
#include <sstream>

#include <pugixml.hpp>

namespace vellumark::remote {
namespace {

bool readInt(const char* text, std::int32_t& out) {
    std::string_view s(text);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole value must be a number: "12x" fails, and so does the empty value a missing
    // attribute gives.
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

common::Error badPacket() {
    return common::makeError(common::ErrorCode::kFormat,
                             "Resultado da pesquisa remota inválido recebido do servidor.");
}

}  // namespace

std::string writeHitPacket(const std::vector<RemoteHit>& hits) {
    pugi::xml_document doc;
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("standalone") = "yes";
    auto packet = doc.append_child("DATAPACKET");
    packet.append_attribute("Version") = "2.0";
    auto fields = packet.append_child("METADATA").append_child("FIELDS");
    auto field = [&](const char* name, const char* type) {
        auto f = fields.append_child("FIELD");
        f.append_attribute("attrname") = name;
        f.append_attribute("fieldtype") = type;
        return f;
    };
    // CAMPO is declared a one-character string, matching the single letter written in each row.
    field("CAMPO", "string").append_attribute("WIDTH") = 1;
    field("PAGINA", "i4");
    field("RELATIVO", "i4");
    field("LINHA", "i4");
    fields.parent().append_child("PARAMS");
    auto rows = packet.append_child("ROWDATA");
    for (const RemoteHit& hit : hits) {
        auto row = rows.append_child("ROW");
        row.append_attribute("CAMPO") = std::string(1, hit.Campo).c_str();
        row.append_attribute("PAGINA") = hit.Pagina;
        row.append_attribute("RELATIVO") = hit.Relativo;
        row.append_attribute("LINHA") = hit.Linha;
    }
    std::ostringstream out;
    // format_raw writes the packet on one line with no indentation.
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

common::Result<std::vector<RemoteHit>> readHitPacket(std::string_view xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default)) return badPacket();
    auto packet = doc.child("DATAPACKET");
    std::vector<std::string> names;
    // Names are gathered in metadata order, so rows are read by position whatever the fields are
    // called.
    for (auto f : packet.child("METADATA").child("FIELDS").children("FIELD")) {
        names.emplace_back(f.attribute("attrname").value());
    }
    // A text without DATAPACKET yields no names and fails here, and so does a missing ROWDATA; a
    // ROWDATA with no ROW gives an empty list.
    if (names.size() < 4 || packet.child("ROWDATA").empty()) return badPacket();
    std::vector<RemoteHit> hits;
    for (auto row : packet.child("ROWDATA").children("ROW")) {
        RemoteHit hit;
        std::string_view letter = row.attribute(names[0].c_str()).value();
        if (letter.empty() || !readInt(row.attribute(names[1].c_str()).value(), hit.Pagina) ||
            !readInt(row.attribute(names[2].c_str()).value(), hit.Relativo) ||
            !readInt(row.attribute(names[3].c_str()).value(), hit.Linha)) {
            return badPacket();
        }
        // Only the first character of the letter column is kept, so "AB" reads as 'A'.
        hit.Campo = letter[0];
        hits.push_back(hit);
    }
    return hits;
}

}  // namespace vellumark::remote
