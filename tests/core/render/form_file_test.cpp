/*
 * Tests the XML form file in four ways: a full write-read-write round trip, a table of damaged
 * inputs, size and count limits, and loading from disk. The round trip checks each property of one
 * sample page and that rewriting the read page gives the identical text. Every damaged input must
 * fail with kFormat and a message that begins with one fixed prefix. Picture and object limits are
 * probed at exactly the limit and one step past it. Loading from disk accepts regular files only.
 */
#include "core/render/form_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"

namespace vellumark::render {
namespace {

// Builds a page that holds one object of each kind and gives the properties checked by the round
// trip values they can be told apart by.
Page sampleForm() {
    Page page;
    page.PaperSize = PaperKind::dfLegal;
    page.Orientation = PageOrientation::dfLandscape;
    Frame frame;
    frame.Left = 5;
    frame.Top = 6;
    frame.Width = 70;
    frame.Height = 80;
    frame.FrameType = FrameShape::dfRound;
    frame.Corner = 12;
    frame.PenColor = rgb(1, 2, 3);
    frame.PenStyle = PenPattern::psDashDot;
    frame.BrushStyle = BrushFill::bsClear;
    page.frames.push_back(frame);
    // The negative Y2 checks that signed coordinates survive the trip.
    page.lines.push_back(Line{1, 2, 300, -4, kRed, 3, PenPattern::psDot});
    page.logos.push_back(
        Logo{10, 20, 30, 40, Image{2, 1, std::string("\x01\x02\x03\xFF\xFE\xFD\xFC\x00", 8)}});
    // A logo without a picture must read back as still having none, not as an empty image.
    page.logos.push_back(Logo{0, 0, 5, 5, std::nullopt});
    TextObject text;
    // The double and trailing blanks and the high byte must come back unchanged, so the writer may
    // neither trim nor collapse whitespace.
    text.Text = "Raz\xE3o  social ";
    text.Font = makeFont("Arial", 12, fsBold | fsItalic);
    text.Font.colour = kNavy;
    text.Tag = 2;
    page.texts.push_back(text);
    Field field;
    field.Name = "Field1";
    field.Hint = "A";
    field.Expression = "10,25,8,";
    // The CRLF inside the data must survive being stored in an attribute.
    field.Data = "linha 1\r\nlinha 2";
    field.Format = FieldFormat::dfMemo;
    field.Alignment = FieldAlignment::dfRight;
    field.AutoSize = true;
    field.Visible = false;
    page.fields.push_back(field);
    return page;
}

TEST(FormFile, RoundTripKeepsEveryProperty) {
    const Page original = sampleForm();
    const std::string xml = writeForm(original);
    auto read = readForm(xml);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const Page& page = *read;
    EXPECT_EQ(page.PaperSize, PaperKind::dfLegal);
    EXPECT_EQ(page.Orientation, PageOrientation::dfLandscape);
    ASSERT_EQ(page.frames.size(), 1u);
    EXPECT_EQ(page.frames[0].FrameType, FrameShape::dfRound);
    EXPECT_EQ(page.frames[0].Corner, 12);
    EXPECT_EQ(page.frames[0].PenColor, rgb(1, 2, 3));
    EXPECT_EQ(page.frames[0].PenStyle, PenPattern::psDashDot);
    EXPECT_EQ(page.frames[0].BrushStyle, BrushFill::bsClear);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0].Y2, -4);
    EXPECT_EQ(page.lines[0].PenStyle, PenPattern::psDot);
    ASSERT_EQ(page.logos.size(), 2u);
    ASSERT_TRUE(page.logos[0].Picture);
    EXPECT_EQ(page.logos[0].Picture->rgba, original.logos[0].Picture->rgba);
    EXPECT_FALSE(page.logos[1].Picture);
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].Text, "Raz\xE3o  social ");
    EXPECT_EQ(page.texts[0].Font.name, "Arial");
    EXPECT_EQ(page.texts[0].Font.style, fsBold | fsItalic);
    // Font size 12 is read back as height -16.
    EXPECT_EQ(page.texts[0].Font.height, -16);
    EXPECT_EQ(page.texts[0].Font.colour, kNavy);
    ASSERT_EQ(page.fields.size(), 1u);
    const Field& f = page.fields[0];
    EXPECT_EQ(f.Data, "linha 1\r\nlinha 2");
    EXPECT_EQ(f.Expression, "10,25,8,");
    EXPECT_EQ(f.Hint, "A");
    EXPECT_EQ(f.Format, FieldFormat::dfMemo);
    EXPECT_EQ(f.Alignment, FieldAlignment::dfRight);
    EXPECT_TRUE(f.AutoSize);
    EXPECT_FALSE(f.Visible);
    // Writing the read page again must give the first text exactly, so the writer's output is
    // stable.
    EXPECT_EQ(writeForm(page), xml);
}

TEST(FormFile, DamagedFilesGiveAnError) {
    const std::string head = "<vellumark-form version=\"1\"><page paper=\"A4\">";
    const std::string tail = "</page></vellumark-form>";
    // A width of 4097 is past the accepted picture side, so this fails even though it carries no
    // data.
    const std::string bigPicture =
        "<logo><picture width=\"4097\" height=\"1\" encoding=\"rgba-zlib-base64\"/></logo>";
    // A picture whose data inflates to more than its size says.
    const std::string zlib = common::deflateZlib(std::string(400, 'x'));
    std::string b64;
    {
        static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Hand-made standard base64: each group of three bytes forms a 24-bit value, split into
        // four 6-bit indices, with '=' where the input ran out.
        for (std::size_t i = 0; i < zlib.size(); i += 3) {
            unsigned v = static_cast<unsigned char>(zlib[i]) << 16;
            if (i + 1 < zlib.size()) v |= static_cast<unsigned char>(zlib[i + 1]) << 8;
            if (i + 2 < zlib.size()) v |= static_cast<unsigned char>(zlib[i + 2]);
            b64 += k[(v >> 18) & 63];
            b64 += k[(v >> 12) & 63];
            b64 += i + 1 < zlib.size() ? k[(v >> 6) & 63] : '=';
            b64 += i + 2 < zlib.size() ? k[v & 63] : '=';
        }
    }
    const std::string tooMuch =
        "<logo><picture width=\"2\" height=\"2\" encoding=\"rgba-zlib-base64\">" + b64 +
        "</picture></logo>";
    // In order: empty text, unclosed root, wrong root, root without a page, unknown paper, a
    // number with trailing letters, an overflowing number, a colour name, a non-boolean flag, an
    // unknown font style, an unknown element, an oversized picture, invalid base64, and data that
    // inflates past its size.
    const std::string cases[] = {
        "",
        "<vellumark-form>",
        "<other/>",
        "<vellumark-form/>",
        "<vellumark-form><page paper=\"B5\"/></vellumark-form>",
        head + "<frame left=\"12x\"/>" + tail,
        head + "<frame left=\"99999999999\"/>" + tail,
        head + "<frame pen-color=\"red\"/>" + tail,
        head + "<field visible=\"yes\"/>" + tail,
        head + "<text font-style=\"heavy\"/>" + tail,
        head + "<circle/>" + tail,
        head + bigPicture + tail,
        head +
            "<logo><picture width=\"1\" height=\"1\" "
            "encoding=\"rgba-zlib-base64\">!!!</picture></logo>" +
            tail,
        head + tooMuch + tail,
    };
    for (const std::string& xml : cases) {
        auto page = readForm(xml);
        ASSERT_FALSE(page.ok()) << xml;
        EXPECT_EQ(page.error().code, common::ErrorCode::kFormat);
        // rfind(prefix, 0) == 0 is a starts-with test: the search may only match at position 0.
        EXPECT_EQ(page.error().message.rfind("Arquivo de formulário inválido: ", 0), 0u)
            << page.error().message;
    }
    // The same head and tail with nothing between them load, so each failure above comes from the
    // part that case adds.
    EXPECT_TRUE(readForm(head + tail).ok());
}

// Pictures inflate to far more than the file holds: their total and the number of objects
// are capped.
TEST(FormFile, PicturesAndObjectsHaveABudget) {
    Page one;
    // One picture of the largest side, filled with exactly kMaxFormPictureBytes, sits right at the
    // picture budget.
    one.logos.push_back(Logo{0, 0, 10, 10, Image{kMaxPictureSide, kMaxPictureSide, {}}});
    one.logos[0].Picture->rgba.assign(kMaxFormPictureBytes, '\0');
    const std::string written = writeForm(one);
    ASSERT_LT(written.size(), 1u << 20);  // 64 MiB of pixels in well under a megabyte
    ASSERT_TRUE(readForm(written).ok());
    // The 7 added to the end position is the length of "</logo>", so the substring spans the whole
    // first logo element.
    const std::size_t start = written.find("<logo");
    const std::size_t end = written.find("</logo>") + 7;
    std::string twice = written;
    // Inserting a copy of the logo right after the first doubles the picture bytes, which takes
    // the total past the budget.
    twice.insert(end, written.substr(start, end - start));
    auto refused = readForm(twice);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Arquivo de formulário inválido: as figuras passam de 64 MB");

    const std::string head = "<vellumark-form version=\"1\"><page paper=\"A4\">";
    const std::string tail = "</page></vellumark-form>";
    std::string lines;
    // Exactly kMaxFormObjects lines must load; the single extra line below must be refused.
    for (std::size_t i = 0; i < kMaxFormObjects; ++i) lines += "<line/>";
    EXPECT_TRUE(readForm(head + lines + tail).ok());
    auto many = readForm(head + lines + "<line/>" + tail);
    ASSERT_FALSE(many.ok());
    EXPECT_EQ(many.error().message, "Arquivo de formulário inválido: mais de 20000 objetos");
}

TEST(FormFile, OnlyRegularFilesAreLoaded) {
    auto folder = common::PrivateDirectory::create(std::filesystem::temp_directory_path());
    ASSERT_TRUE(folder.ok());
    const std::filesystem::path form = folder->path() / "FATURA.dfb";
    // The form is saved into a private folder below the system temporary directory, and that
    // folder is created fresh.
    ASSERT_TRUE(saveFormFile(sampleForm(), form));
    EXPECT_TRUE(loadFormFile(form).ok());
    const std::filesystem::path fifo = folder->path() / "FIFO.dfb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto loaded = loadFormFile(fifo);  // would block for a writer if opened plainly
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, common::ErrorCode::kIo);
    // A file that does not exist also fails to load.
    EXPECT_FALSE(loadFormFile(folder->path() / "NENHUM.dfb").ok());
}

}  // namespace
}  // namespace vellumark::render
