/*
 * Converts a one-page form between the page model and XML, in both directions, using pugixml.
 * readForm checks the root and the page element, then reads the page attributes and each child
 * object. ElementReader instances check attribute values and all write into one shared problem
 * string, which keeps only the first failure. A FormBudget limits how many objects and how many
 * picture bytes readObjects may decode. A non-empty problem makes readForm discard the page.
 * writeForm writes the same attributes, with texts stored as UTF-8 in the file and as Windows-1252
 * in memory, and pictures stored as zlib-compressed RGBA in base64.
 */
#include "core/render/form_file.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "core/common/cp1252.h"
#include "core/common/small_file.h"
#include "core/common/zlib_stream.h"

namespace vellumark::render {
namespace {

using common::Error;
using common::ErrorCode;
using common::Result;

// Name of the document element; readForm requires it and writeForm writes it.
constexpr std::string_view kRoot = "vellumark-form";
// The standard base64 alphabet: index i is the character for the 6-bit value i.
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Names of enumerations in the file, in enumerator order.
constexpr std::array<std::string_view, 6> kPapers = {"letter", "legal", "A3", "A4", "A5", "custom"};
// Array index and enumerator value are the same number; choice and nameOf cast between them in
// both directions.
constexpr std::array<std::string_view, 2> kOrientations = {"portrait", "landscape"};
constexpr std::array<std::string_view, 3> kShapes = {"square", "round", "ellipse"};
constexpr std::array<std::string_view, 6> kPens = {"solid",    "dash",         "dot",
                                                   "dash-dot", "dash-dot-dot", "clear"};
constexpr std::array<std::string_view, 2> kBrushes = {"solid", "clear"};
constexpr std::array<std::string_view, 2> kFormats = {"text", "memo"};
constexpr std::array<std::string_view, 4> kAlignments = {"left", "right", "center", "justify"};
// Word i stands for style bit i, so "bold underline" reads as 1 | 4 = 5.
constexpr std::array<std::string_view, 4> kStyleWords = {"bold", "italic", "underline",
                                                         "strikeout"};

// Packs each group of up to three bytes into 24 bits and emits four 6-bit characters; a short last
// group is padded with '='. For example, four input bytes give "xxxx" + "xx==".
std::string base64Encode(std::string_view data) {
    std::string out;
    // (n + 2) / 3 * 4 is the exact output length; for 4 bytes it is 8.
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // The unsigned char cast keeps bytes above 0x7F from sign-extending into the upper bits.
        std::uint32_t chunk = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) chunk |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size()) chunk |= static_cast<unsigned char>(data[i + 2]);
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// Whitespace is skipped so that long data may be wrapped; anything else outside the
// alphabet, or misplaced padding, is an error.
std::optional<std::string> base64Decode(std::string_view text) {
    // Collects 6 bits per alphabet character and emits three bytes after every fourth one;
    // `padded` records that an '=' has been seen.
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        std::size_t value = kBase64.find(c);
        // Once any '=' has appeared, a later alphabet character is refused, so padding can only
        // end the text.
        if (value == std::string_view::npos || padded) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries only 6 bits, which is less than one byte.
    if (count == 1) return std::nullopt;
    // Two leftover characters hold 12 bits: the top 8 form one byte and the low 4 are padding
    // bits, which are dropped.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    // Three leftover characters hold 18 bits: two bytes plus 2 dropped padding bits.
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

// Gives "#RRGGBB" in upper-case hex, so red is "#FF0000". The 8-byte buffer holds the 7 characters
// and the terminator.
std::string colourText(Colour c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", redOf(c), greenOf(c), blueOf(c));
    return buffer;
}

// Reads attributes of one element, remembering the first problem met.
class ElementReader {
  public:
    // Holds a reference to the caller's problem string, which must outlive the reader. Several
    // readers on different elements can share the string, and fail keeps only the first message.
    ElementReader(pugi::xml_node node, std::string& problem) : node_(node), problem_(problem) {}

    // An absent attribute gives the fallback without any problem. A value that is not wholly
    // decimal, overflows, or lies outside [low, high] also gives the fallback, and records a
    // problem. For example, "12px" fails because from_chars stops at 'p'. The default range is
    // ±kMaxFormCoordinate.
    int integer(const char* name, int fallback, int low = -kMaxFormCoordinate,
                int high = kMaxFormCoordinate) {
        pugi::xml_attribute a = node_.attribute(name);
        if (!a) return fallback;
        std::string_view text = a.value();
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
            fail(name);
            return fallback;
        }
        return value;
    }

    // Accepts only the exact lower-case words "true" and "false"; "True" or "1" is a problem.
    bool boolean(const char* name, bool fallback) {
        pugi::xml_attribute a = node_.attribute(name);
        if (!a) return fallback;
        std::string_view text = a.value();
        if (text == "true") return true;
        if (text == "false") return false;
        fail(name);
        return fallback;
    }

    // Windows-1252 bytes of a UTF-8 attribute.
    std::string text(const char* name) {
        return common::utf8ToCp1252(node_.attribute(name).value());
    }

    // Requires exactly '#' followed by six hex digits, in either case. The digits are then split
    // into red, green and blue and rebuilt with rgb, so the stored value follows the page model's
    // own layout rather than the text's.
    Colour colour(const char* name, Colour fallback) {
        pugi::xml_attribute a = node_.attribute(name);
        if (!a) return fallback;
        std::string_view text = a.value();
        unsigned value = 0;
        if (text.size() != 7 || text[0] != '#' ||
            std::from_chars(text.data() + 1, text.data() + 7, value, 16).ptr != text.data() + 7) {
            fail(name);
            return fallback;
        }
        return rgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                   static_cast<int>(value & 0xFF));
    }

    // Compares the attribute to each name exactly, with case mattering, and returns the matching
    // index; shape="round" gives enumerator 1. An unknown word gives the fallback and records a
    // problem.
    template <typename Enum, std::size_t N>
    Enum choice(const char* name, const std::array<std::string_view, N>& names, Enum fallback) {
        pugi::xml_attribute a = node_.attribute(name);
        if (!a) return fallback;
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == a.value()) return static_cast<Enum>(i);
        }
        fail(name);
        return fallback;
    }

    // Splits the attribute on whitespace and ORs in the bit of each known word, so "italic
    // underline" gives 6. An unknown word records a problem but does not clear the bits already
    // set. An absent or empty attribute gives 0.
    int fontStyle(const char* name) {
        std::istringstream words(node_.attribute(name).value());
        int style = 0;
        for (std::string word; words >> word;) {
            bool known = false;
            for (std::size_t i = 0; i < kStyleWords.size(); ++i) {
                if (kStyleWords[i] == word) {
                    style |= 1 << i;
                    known = true;
                }
            }
            if (!known) fail(name);
        }
        return style;
    }

    // Starts from FontSpec's defaults and replaces each attribute that is present. When
    // font-height is absent, it is derived from the size just read, negated, so it follows
    // font-size.
    FontSpec font() {
        FontSpec f;
        // The name is read only when the attribute is present, because text() would turn an absent
        // attribute into an empty name and wipe out the default.
        f.name = node_.attribute("font-name") ? text("font-name") : f.name;
        f.size = integer("font-size", f.size, 1, 1000);
        f.height = integer("font-height", -pixelHeightOfPoints(f.size), -10000, 10000);
        f.style = fontStyle("font-style");
        f.colour = colour("font-color", f.colour);
        f.charset = integer("font-charset", f.charset, 0, 255);
        return f;
    }

    // The message names the attribute and the element, and later failures leave it unchanged, so
    // the error points at the earliest bad value.
    void fail(const std::string& what) {
        if (problem_.empty())
            problem_ = "atributo \"" + what + "\" de <" + node_.name() + "> inválido";
    }

  private:
    pugi::xml_node node_;
    std::string& problem_;
};

// What a form may still decode: pictures inflate to far more than the file holds, so their
// total is capped, and so is the number of objects.
struct FormBudget {
    // Decoded picture bytes still allowed; each picture subtracts its width × height × 4 before it
    // is decoded.
    std::size_t pictureBytes = kMaxFormPictureBytes;
    // Elements still allowed on the page; readObjects counts it down once per element.
    std::size_t objects = kMaxFormObjects;
};

// Decodes a <picture> only when its size is valid and its encoding is "rgba-zlib-base64". Any
// failure gives nullopt with the reason left in `problem`.
std::optional<Image> readPicture(pugi::xml_node node, FormBudget& budget, std::string& problem) {
    ElementReader r(node, problem);
    Image image;
    image.width = r.integer("width", 0, 1, kMaxPictureSide);
    image.height = r.integer("height", 0, 1, kMaxPictureSide);
    if (std::string_view(node.attribute("encoding").value()) != "rgba-zlib-base64") {
        r.fail("encoding");
        return std::nullopt;
    }
    // The problem string is shared, so a bad width or height here, or a bad attribute of the
    // enclosing logo, stops decoding before any bytes are charged.
    if (!problem.empty()) return std::nullopt;
    // Computed in size_t from sides of at most kMaxPictureSide; 100 × 50 gives 20 000 bytes.
    const std::size_t expected =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    // The budget is charged before decoding, so pictures already read count against every later
    // one. The message states the cap in MB.
    if (expected > budget.pictureBytes) {
        problem = "as figuras passam de " +
                  std::to_string(kMaxFormPictureBytes / (std::size_t{1024} * 1024)) + " MB";
        return std::nullopt;
    }
    budget.pictureBytes -= expected;
    std::optional<std::string> compressed = base64Decode(node.child_value());
    // Bad base64, a failed inflate, or inflated data whose size is not exactly the expected RGBA
    // size is reported as bad picture data.
    if (!compressed || !common::inflateZlib(*compressed, image.rgba, expected).ok() ||
        image.rgba.size() != expected) {
        r.fail("picture data");
        return std::nullopt;
    }
    return image;
}

// Visits the page's element children in document order, skipping text and comments, and appends
// each object to the vector for its kind. The budget is fresh for each call, and the walk stops at
// the first problem.
void readObjects(pugi::xml_node pageNode, Page& page, std::string& problem) {
    FormBudget budget;
    for (pugi::xml_node node : pageNode.children()) {
        if (node.type() != pugi::node_element) continue;
        // The check sees the count before it is decremented, so exactly kMaxFormObjects elements
        // pass and the next one fails.
        if (budget.objects-- == 0) {
            problem = "mais de " + std::to_string(kMaxFormObjects) + " objetos";
            return;
        }
        ElementReader r(node, problem);
        std::string_view kind = node.name();
        // Coordinates use the default ±kMaxFormCoordinate range; pen width is limited to 0..1000.
        if (kind == "frame") {
            Frame f;
            f.Left = r.integer("left", 0);
            f.Top = r.integer("top", 0);
            f.Width = r.integer("width", 0);
            f.Height = r.integer("height", 0);
            f.FrameType = r.choice("shape", kShapes, f.FrameType);
            f.Corner = r.integer("corner", 0);
            f.PenColor = r.colour("pen-color", f.PenColor);
            f.PenWidth = r.integer("pen-width", f.PenWidth, 0, 1000);
            f.PenStyle = r.choice("pen-style", kPens, f.PenStyle);
            f.BrushColor = r.colour("brush-color", f.BrushColor);
            f.BrushStyle = r.choice("brush-style", kBrushes, f.BrushStyle);
            page.frames.push_back(f);
        } else if (kind == "line") {
            Line l;
            l.X1 = r.integer("x1", 0);
            l.Y1 = r.integer("y1", 0);
            l.X2 = r.integer("x2", 0);
            l.Y2 = r.integer("y2", 0);
            l.PenColor = r.colour("pen-color", l.PenColor);
            l.PenWidth = r.integer("pen-width", l.PenWidth, 0, 1000);
            l.PenStyle = r.choice("pen-style", kPens, l.PenStyle);
            page.lines.push_back(l);
        } else if (kind == "logo") {
            Logo l;
            l.Left = r.integer("left", 0);
            l.Top = r.integer("top", 0);
            // Logo sides default to 1 when absent, and otherwise must lie in 1..kMaxPictureSide.
            l.Width = r.integer("width", 1, 1, kMaxPictureSide);
            l.Height = r.integer("height", 1, 1, kMaxPictureSide);
            // Without a <picture> child, Picture stays empty and no budget is spent.
            if (pugi::xml_node picture = node.child("picture"))
                l.Picture = readPicture(picture, budget, problem);
            page.logos.push_back(std::move(l));
        } else if (kind == "text") {
            TextObject t;
            t.Left = r.integer("left", 0);
            t.Top = r.integer("top", 0);
            t.Width = r.integer("width", 0);
            t.Height = r.integer("height", 0);
            t.AutoSize = r.boolean("auto-size", t.AutoSize);
            t.Text = r.text("text");
            t.Font = r.font();
            t.Tag = r.integer("tag", 0);
            // The angle must lie in -360..360.
            t.Angle = r.integer("angle", 0, -360, 360);
            // A missing "visible" attribute means the object is shown.
            t.Visible = r.boolean("visible", true);
            page.texts.push_back(std::move(t));
        } else if (kind == "field") {
            Field f;
            f.Name = r.text("name");
            f.Left = r.integer("left", 0);
            f.Top = r.integer("top", 0);
            f.Width = r.integer("width", 0);
            f.Height = r.integer("height", 0);
            f.Hint = r.text("hint");
            f.Expression = r.text("expression");
            f.Tag = r.integer("tag", 0);
            f.Font = r.font();
            f.Visible = r.boolean("visible", true);
            f.Data = r.text("data");
            f.Format = r.choice("format", kFormats, f.Format);
            f.Alignment = r.choice("alignment", kAlignments, f.Alignment);
            f.AutoSize = r.boolean("auto-size", f.AutoSize);
            page.fields.push_back(std::move(f));
        } else {
            std::string element = "<";
            element.append(kind).append(">");
            r.fail(element);
        }
        // Checked after every element, so the first bad object ends the walk and readForm turns
        // the problem into an error.
        if (!problem.empty()) return;
    }
}

// Every read failure becomes kFormat, with the detail after a fixed prefix.
Error formatError(const std::string& detail) {
    return common::makeError(ErrorCode::kFormat, "Arquivo de formulário inválido: " + detail);
}

// at() throws std::out_of_range for a value beyond the names, rather than reading past the array.
template <typename Enum, std::size_t N>
const char* nameOf(const std::array<std::string_view, N>& names, Enum value) {
    return names.at(static_cast<std::size_t>(value)).data();
}

// Writes the attributes that ElementReader::font reads back. Style bits are written as words in
// bit order, so style 5 becomes "bold underline"; bits above the four named ones are not written.
void writeFont(pugi::xml_node node, const FontSpec& font) {
    node.append_attribute("font-name") = common::cp1252ToUtf8(font.name).c_str();
    node.append_attribute("font-size") = font.size;
    node.append_attribute("font-height") = font.height;
    std::string style;
    for (std::size_t i = 0; i < kStyleWords.size(); ++i) {
        if (!(font.style & (1 << i))) continue;
        if (!style.empty()) style += ' ';
        style += kStyleWords[i];
    }
    node.append_attribute("font-style") = style.c_str();
    node.append_attribute("font-color") = colourText(font.colour).c_str();
    node.append_attribute("font-charset") = font.charset;
}

// Memory holds Windows-1252 while the file holds UTF-8; text() does the reverse conversion when
// reading.
void setText(pugi::xml_node node, const char* name, const std::string& cp1252) {
    node.append_attribute(name) = common::cp1252ToUtf8(cp1252).c_str();
}

}  // namespace

// The size cap is checked before parsing. After that, the root and <page> must be present and the
// page's attributes and objects must be valid; any problem gives an error and the page is thrown
// away.
Result<Page> readForm(std::string_view xml) {
    if (xml.size() > kMaxFormFileBytes) return formatError("arquivo grande demais");
    pugi::xml_document doc;
    // Attribute values keep their line breaks and blanks: memo data and field texts need them.
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_wconv_attribute);
    if (!parsed) return formatError(parsed.description());
    // The view's data is usable as a C string because it points at a null-terminated literal.
    pugi::xml_node root = doc.child(kRoot.data());
    if (!root) return formatError("falta o elemento <vellumark-form>");
    pugi::xml_node pageNode = root.child("page");
    if (!pageNode) return formatError("falta o elemento <page>");

    std::string problem;
    ElementReader r(pageNode, problem);
    Page page;
    page.PaperSize = r.choice("paper", kPapers, page.PaperSize);
    page.Orientation = r.choice("orientation", kOrientations, page.Orientation);
    // The page's width and height are read into the custom size, allowing 0..kMaxFormCoordinate;
    // writeForm writes the current pixel size under the same names.
    page.customWidth = r.integer("width", 0, 0, kMaxFormCoordinate);
    page.customHeight = r.integer("height", 0, 0, kMaxFormCoordinate);
    // Objects are read only if the page attributes were valid, so the reported problem is the
    // first one in reading order.
    if (problem.empty()) readObjects(pageNode, page, problem);
    if (!problem.empty()) return formatError(problem);
    return page;
}

// A failed read and an empty inner value are both reported as kIo. A read cut off at
// kMaxFormFileBytes is a format error, matching readForm's own size check.
Result<Page> loadFormFile(const std::filesystem::path& path) {
    auto file = common::readSmallFile(path, kMaxFormFileBytes);
    if (!file || !*file)
        return common::makeError(ErrorCode::kIo,
                                 "Não foi possível abrir o formulário " + path.string());
    if ((*file)->truncated) return formatError("arquivo grande demais");
    return readForm((*file)->bytes);
}

// Writes version 1 with every attribute present. Objects are grouped by kind in the order frames,
// lines, logos, texts, fields, so saving a read form also groups its mixed elements that way.
std::string writeForm(const Page& page) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot.data());
    root.append_attribute("version") = 1;
    pugi::xml_node p = root.append_child("page");
    p.append_attribute("paper") = nameOf(kPapers, page.PaperSize);
    p.append_attribute("orientation") = nameOf(kOrientations, page.Orientation);
    p.append_attribute("width") = page.widthPixels();
    p.append_attribute("height") = page.heightPixels();
    for (const Frame& f : page.frames) {
        pugi::xml_node n = p.append_child("frame");
        n.append_attribute("left") = f.Left;
        n.append_attribute("top") = f.Top;
        n.append_attribute("width") = f.Width;
        n.append_attribute("height") = f.Height;
        n.append_attribute("shape") = nameOf(kShapes, f.FrameType);
        n.append_attribute("corner") = f.Corner;
        n.append_attribute("pen-color") = colourText(f.PenColor).c_str();
        n.append_attribute("pen-width") = f.PenWidth;
        n.append_attribute("pen-style") = nameOf(kPens, f.PenStyle);
        n.append_attribute("brush-color") = colourText(f.BrushColor).c_str();
        n.append_attribute("brush-style") = nameOf(kBrushes, f.BrushStyle);
    }
    for (const Line& l : page.lines) {
        pugi::xml_node n = p.append_child("line");
        n.append_attribute("x1") = l.X1;
        n.append_attribute("y1") = l.Y1;
        n.append_attribute("x2") = l.X2;
        n.append_attribute("y2") = l.Y2;
        n.append_attribute("pen-color") = colourText(l.PenColor).c_str();
        n.append_attribute("pen-width") = l.PenWidth;
        n.append_attribute("pen-style") = nameOf(kPens, l.PenStyle);
    }
    for (const Logo& l : page.logos) {
        pugi::xml_node n = p.append_child("logo");
        n.append_attribute("left") = l.Left;
        n.append_attribute("top") = l.Top;
        n.append_attribute("width") = l.Width;
        n.append_attribute("height") = l.Height;
        if (l.Picture) {
            pugi::xml_node picture = n.append_child("picture");
            picture.append_attribute("width") = l.Picture->width;
            picture.append_attribute("height") = l.Picture->height;
            picture.append_attribute("encoding") = "rgba-zlib-base64";
            // Pixels are compressed at zlib level 9, then base64-encoded as the element's text;
            // readPicture accepts only this encoding name.
            picture.text() = base64Encode(common::deflateZlib(l.Picture->rgba, 9)).c_str();
        }
    }
    for (const TextObject& t : page.texts) {
        pugi::xml_node n = p.append_child("text");
        n.append_attribute("left") = t.Left;
        n.append_attribute("top") = t.Top;
        n.append_attribute("width") = t.Width;
        n.append_attribute("height") = t.Height;
        // pugixml writes bool values as "true" or "false", the only words boolean() accepts.
        n.append_attribute("auto-size") = t.AutoSize;
        setText(n, "text", t.Text);
        writeFont(n, t.Font);
        n.append_attribute("tag") = t.Tag;
        n.append_attribute("angle") = t.Angle;
        n.append_attribute("visible") = t.Visible;
    }
    for (const Field& f : page.fields) {
        pugi::xml_node n = p.append_child("field");
        setText(n, "name", f.Name);
        n.append_attribute("left") = f.Left;
        n.append_attribute("top") = f.Top;
        n.append_attribute("width") = f.Width;
        n.append_attribute("height") = f.Height;
        setText(n, "hint", f.Hint);
        setText(n, "expression", f.Expression);
        n.append_attribute("tag") = f.Tag;
        writeFont(n, f.Font);
        n.append_attribute("visible") = f.Visible;
        setText(n, "data", f.Data);
        n.append_attribute("format") = nameOf(kFormats, f.Format);
        n.append_attribute("alignment") = nameOf(kAlignments, f.Alignment);
        n.append_attribute("auto-size") = f.AutoSize;
    }
    std::ostringstream out;
    // Saved as UTF-8 with a two-space indent.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The file is truncated and written in binary, so its bytes are exactly writeForm's output.
common::Status saveFormFile(const Page& page, const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string xml = writeForm(page);
    file.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    file.close();
    // Checked after close, so failures to open, write or flush all show up as kIo.
    if (!file)
        return common::makeError(ErrorCode::kIo,
                                 "Não foi possível gravar o formulário " + path.string());
    return common::Ok{};
}

}  // namespace vellumark::render
