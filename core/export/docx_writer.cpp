/*
 * Writes a .docx in two stages. create deletes any leftover body file in the work folder, opens a
 * new one and writes the document's opening tags. addParagraph then appends one paragraph of XML
 * per report line, tracking the widest line and using up any pending page break. finish closes the
 * body with a page section sized from that widest line, then zips the body with fixed package
 * parts and generated styles through a zip writer loaded from a module. The body file is deleted
 * by the destructor, not by finish.
 */
#include "core/export/docx_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "core/common/cp1252.h"
#include "core/common/module_loader.h"
#include "core/export/zip_archive.h"

namespace vellumark::exporting {
namespace {

// Name of the body file in the work folder; inside the archive it becomes word/document.xml.
constexpr const char* kBodyFile = "Documento.xml";
constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// A4 in points, each side enlarged by half as the export always did.
constexpr int kPageWidthPoints = 595 + 595 / 2;
// 842 + 421 = 1263 points high; the width is 595 + 297 = 892 points.
constexpr int kPageHeightPoints = 842 + 842 / 2;
// 720 twips (twentieths of a point) is 36 points, half an inch, on every side.
constexpr int kMarginTwips = 720;
// Advance of a fixed-pitch face per point of size; a little over the usual 0.6 em.
constexpr double kFixedAdvance = 0.6005;

// Declares the two parts the archive holds, plus defaults for relationship files and plain XML.
const std::string kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";
// Points the package at its main document.
const std::string kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";
// Links the main document to its styles part.
const std::string kDocumentRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// XML text of a Windows-1252 line. Control characters have no XML form; each becomes a
// blank so the columns stay where they were.
std::string xmlText(std::string_view cp1252) {
    // Bytes under 32 other than tab are blanked in a copy, before the conversion, so the caller's
    // text is left untouched.
    std::string cleaned(cp1252);
    for (char& c : cleaned) {
        if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
    }
    std::string out;
    // Escaping after the conversion cannot split a character, since UTF-8 multibyte sequences use
    // only bytes of 0x80 and above. Quotes need no escaping in element text.
    for (char c : common::cp1252ToUtf8(cleaned)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Escapes text for a double-quoted attribute: quote, ampersand and less-than are escaped, and '>'
// may stay as it is.
std::string attributeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

common::Result<DocxWriter> DocxWriter::create(const std::filesystem::path& path,
                                              const std::filesystem::path& workDirectory,
                                              render::FontSpec font) {
    const std::filesystem::path bodyPath = workDirectory / kBodyFile;
    std::error_code ignored;
    // Deletes a body file left over from an earlier run first; a failure to delete it is ignored.
    std::filesystem::remove(bodyPath, ignored);
    auto body = OutputFile::open(bodyPath, OpenMode::kCreate, path);
    if (!body) return body.error();
    // The writer is built before the header is written, so if that write fails, its destructor
    // deletes the body file as the error returns.
    DocxWriter writer(path, bodyPath, std::move(body).value(), std::move(font));
    auto started = writer.body_.write(
        std::string(
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w=")") +
        kWordNamespace + "\"><w:body>");
    if (!started) return started.error();
    return writer;
}

DocxWriter::~DocxWriter() {
    if (bodyPath_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(bodyPath_, ignored);
}

common::Status DocxWriter::addParagraph(std::string_view line) {
    // Width is counted in Windows-1252 bytes, one per character, before control characters are
    // blanked; a tab counts as one.
    widestLine_ = std::max(widestLine_, line.size());
    std::string xml = "<w:p>";
    // An empty line with no pending break becomes a bare paragraph. A pending break goes into the
    // same run ahead of the text, so this line opens the new page.
    if (pageBreakPending_ || !line.empty()) {
        xml += "<w:r>";
        if (pageBreakPending_) xml += R"(<w:br w:type="page"/>)";
        if (!line.empty()) xml += R"(<w:t xml:space="preserve">)" + xmlText(line) + "</w:t>";
        xml += "</w:r>";
    }
    xml += "</w:p>";
    // A pending break is used by this paragraph, whether or not it holds text.
    pageBreakPending_ = false;
    return body_.write(xml);
}

std::string DocxWriter::stylesXml() const {
    // The font name is converted to UTF-8, escaped, and set for all four script slots so that
    // every character uses it.
    const std::string font = attributeText(common::cp1252ToUtf8(font_.name));
    // w:sz is counted in half-points, so size 10 gives "20"; a size of 0 or less is taken as 1,
    // giving "2".
    const std::string size = std::to_string(std::max(1, font_.size) * 2);
    return std::string(
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w=")") +
           kWordNamespace + R"("><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=")" + font +
           R"(" w:hAnsi=")" + font + R"(" w:cs=")" + font + R"(" w:eastAsia=")" + font +
           R"("/><w:sz w:val=")" + size + R"("/><w:szCs w:val=")" + size +
           R"("/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
           R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style></w:styles>)";
}

std::string DocxWriter::sectionXml() const {
    // Twips needed by the widest line: characters × advance × points × 20. For 200 characters at
    // size 10 that is 24020; adding two margins and 20 gives 25480. This beats the base width of
    // 17840 and the height of 25260, so the page turns landscape. For 100 characters the total is
    // 13470, and the base width stands.
    const double lineTwips =
        static_cast<double>(widestLine_) * kFixedAdvance * std::max(1, font_.size) * 20.0;
    const int width = std::max(kPageWidthPoints * 20,
                               static_cast<int>(std::ceil(lineTwips)) + 2 * kMarginTwips + 20);
    const int height = kPageHeightPoints * 20;
    const std::string margin = std::to_string(kMarginTwips);
    return R"(<w:sectPr><w:pgSz w:w=")" + std::to_string(width) + R"(" w:h=")" +
           std::to_string(height) + "\"" + (width > height ? R"( w:orient="landscape")" : "") +
           R"(/><w:pgMar w:top=")" + margin + R"(" w:right=")" + margin + R"(" w:bottom=")" +
           margin + R"(" w:left=")" + margin +
           R"(" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>)";
}

common::Status DocxWriter::finish() {
    // The section must close the body, and its width is known only once every paragraph is in, so
    // it is written here.
    if (auto ended = body_.write(sectionXml() + "</w:body></w:document>"); !ended) return ended;
    // The body is closed before zipping so the archive reads the complete file.
    if (auto closed = body_.close(); !closed) return closed;

    // styles must outlive entries, which hold only pointers to it and to the constants.
    const std::string styles = stylesXml();
    // Report text is long runs of blanks: the fastest deflate level packs it nearly as well
    // and several times faster.
    const std::vector<ZipEntry> entries = {
        {.name = "[Content_Types].xml", .text = &kContentTypes},
        {.name = "_rels/.rels", .text = &kPackageRelationships},
        {.name = "word/_rels/document.xml.rels", .text = &kDocumentRelationships},
        {.name = "word/styles.xml", .text = &styles},
        {.name = "word/document.xml", .file = &bodyPath_, .level = 1},
    };
    // The zip module is loaded only here. If it cannot be loaded, the body is already closed and
    // the error returns without an archive.
    auto writeArchive = common::moduleFunction<WriteZipArchive>(kZipModule, kWriteZipArchiveEntry);
    if (!writeArchive) return writeArchive.error();
    // Stays empty when the archive is written.
    std::optional<std::string> failure;
    (*writeArchive)(path_, entries, failure);
    if (failure)
        return common::makeError(common::ErrorCode::kIo, incompleteFileMessage(path_, *failure));
    return common::Ok{};
}

}  // namespace vellumark::exporting
