/*
 * Checks the PDF writer end to end by saving pages built in the test to memory and reading the
 * bytes back: fixed object texts, the cross-reference table, the inflated content streams, and the
 * verdicts of qpdf and pdftotext. Object numbers follow one layout in every expected string: seven
 * font objects first, then for each page its content stream, its image objects and the page
 * object, then the page tree, catalog and info dictionary. Helpers from pdf_test_support.h fix the
 * clock and time zone, so dates and byte offsets are the same on every run.
 */
#include "core/export/pdf_converter.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/common/version.h"
#include "core/render/display_lines.h"
#include "core/render/graphic_page.h"
#include "tests/core/export/pdf_test_support.h"

namespace vellumark::exporting {
namespace {

using namespace testing;
using render::Page;

// Returns an object from its number up to but not including endobj, or an empty string when
// absent; requiring the CRLF before the number keeps a search for object 1 from matching inside 11
// 0 obj.
std::string objectText(const std::string& pdf, int number) {
    std::size_t start = pdf.find("\r\n" + std::to_string(number) + " 0 obj\r\n");
    if (start == std::string::npos) return "";
    // Skips the leading CRLF so the result starts at the object number itself.
    start += 2;
    return pdf.substr(start, pdf.find("endobj", start) - start);
}

// Every cross-reference entry must point at its object's first byte.
void expectXrefMatches(const std::string& pdf, int objects) {
    // The subsection holds objects + 1 entries because entry 0 is the free-list head.
    std::size_t xref = pdf.find("xref\r\n0 " + std::to_string(objects + 1) + "\r\n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_EQ(pdf.substr(pdf.size() - 5), "%%EOF");
    // startxref must hold the byte offset of the xref keyword found above.
    EXPECT_NE(pdf.find("startxref\r\n" + std::to_string(xref) + "\r\n%%EOF"), std::string::npos);
    // Entries are fixed 20-byte records; the first one after the free entry belongs to object 1.
    std::size_t entry = pdf.find("0000000000 65535 f\r\n", xref) + 20;
    for (int k = 1; k <= objects; ++k, entry += 20) {
        // Each record is a ten-digit offset followed by " 00000 n" and CRLF, and the offset must
        // land exactly on "k 0 obj".
        std::size_t offset = std::stoul(pdf.substr(entry, 10));
        ASSERT_EQ(pdf.substr(entry + 10, 10), " 00000 n\r\n");
        ASSERT_EQ(pdf.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"),
                  0)
            << "object " << k;
    }
}

// An empty page yields twelve objects: fonts 1 to 7, content 8, page 9, tree 10, catalog 11 and
// info 12, hence /Size 13 in the trailer.
TEST(PdfConverter, EmptyPageFollowsTheWorkedExample) {
    const std::string pdf = pdfOfPages({Page{}});
    // rfind starting at position 0 can only match at the start, so this pins the header and the
    // first font object as the file's opening bytes.
    EXPECT_EQ(pdf.rfind("%PDF-1.2\r\n\r\n1 0 obj\r\n<<\r\n/Type /Font /Subtype /Type1 /Name /F1 "
                        "/BaseFont /Courier\r\n/Encoding /WinAnsiEncoding >>\r\nendobj\r\n\r\n",
                        0),
              0u);
    EXPECT_NE(objectText(pdf, 7).find("/Name /F31 /BaseFont /Times-Bold"), std::string::npos);
    // The page is written before its tree, so /Parent carries the tree's number zero-padded to
    // four digits.
    EXPECT_EQ(objectText(pdf, 9),
              "9 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 0010 0 R\r\n/Resources <<\r\n"
              "  /ProcSet [/PDF /Text]\r\n  /Font << /F1 1 0 R /F2 2 0 R /F3 3 0 R /F4 4 0 R "
              "/F11 5 0 R /F21 6 0 R /F31 7 0 R >>\r\n>>\r\n/MediaBox [ 0 0 612 792 ]\r\n"
              "/Contents 8 0 R\r\n>>\r\n");
    EXPECT_EQ(objectText(pdf, 10),
              "10 0 obj\r\n<<\r\n/Type /Pages\r\n/Count 1\r\n/Kids [ 9 0 R ]\r\n>>\r\n");
    EXPECT_EQ(objectText(pdf, 11), "11 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 10 0 R\r\n>>\r\n");
    // The date and its -03'00' suffix come from the fixed clock and the 180-minute zone set in
    // makeWriter.
    EXPECT_EQ(objectText(pdf, 12),
              "12 0 obj\r\n<<\r\n/CreationDate (D:20240506070809-03'00')\r\n"
              "/Creator (Vellumark " +
                  std::string(common::kVersion) + ")\r\n/Producer (Vellumark " +
                  std::string(common::kVersion) + ")\r\n>>\r\n");
    EXPECT_NE(pdf.find("trailer\r\n<<\r\n/Size 13\r\n/Root 11 0 R\r\n/Info 12 0 R\r\n>>\r\n"),
              std::string::npos);
    expectXrefMatches(pdf, 12);
    std::vector<std::string> streams = inflatedStreams(pdf);
    ASSERT_EQ(streams.size(), 1u);
    // With nothing on the page, the content only scales pixels to points by 0.75, strokes an empty
    // path and restores the state.
    EXPECT_EQ(streams[0], "q\r\n0.750 0 0 0.750 0 0 cm\r\nS\r\nQ\r\n");
    EXPECT_EQ(SavedPdf(pdf).qpdfProblems(), "");
}

// Objects here are content 8, images 9 and 10, page 11, tree 12, catalog 13 and info 14.
TEST(PdfConverter, LogoBecomesImageObjectBeforeItsPage) {
    Page page;
    render::Logo logo;
    logo.Left = 10;
    logo.Top = 20;
    logo.Width = 3;
    logo.Height = 2;
    // One opaque pixel stretched to 3 by 2 becomes six copies of its colour bytes, with the alpha
    // byte dropped.
    logo.Picture = render::Image{1, 1, std::string("\x10\x20\x30\xFF", 4)};
    page.logos.push_back(logo);
    page.logos.push_back(render::Logo{0, 0, 2, 2, std::nullopt});  // no picture: white
    const std::string pdf = pdfOfPages({page});
    EXPECT_NE(objectText(pdf, 9).find("/Name /Im1\r\n/Width 3\r\n/Height 2\r\n"),
              std::string::npos);
    EXPECT_NE(objectText(pdf, 10).find("/Name /Im2\r\n"), std::string::npos);
    const std::string pageObject = objectText(pdf, 11);
    EXPECT_NE(pageObject.find("/Parent 0012 0 R"), std::string::npos);
    // Image logos add /ImageC to the procedure set and list each image under /XObject.
    EXPECT_NE(pageObject.find(
                  "  /ProcSet [/PDF /Text /ImageC]\r\n  /XObject << /Im1 9 0 R /Im2 10 0 R >>\r\n"),
              std::string::npos);
    std::vector<std::string> streams = inflatedStreams(pdf);
    ASSERT_EQ(streams.size(), 3u);
    // Each logo is drawn in its own q/Q with a cm giving its size and lower-left corner; with the
    // top at 1055, 1055 - 20 - 2 = 1033 and 1055 - 0 - 2 = 1053.
    EXPECT_NE(streams[0].find("S\r\nq\r\n3 0 0 2 10 1033 cm\r\n/Im1 Do\r\nQ\r\nq\r\n2 0 0 2 0 1053 "
                              "cm\r\n/Im2 Do\r\nQ\r\n"),
              std::string::npos);
    EXPECT_EQ(streams[1], std::string("\x10\x20\x30", 3) + std::string("\x10\x20\x30", 3) +
                              std::string("\x10\x20\x30", 3) + std::string("\x10\x20\x30", 3) +
                              std::string("\x10\x20\x30", 3) + std::string("\x10\x20\x30", 3));
    // The logo without a picture is 2 by 2 white: 12 bytes of 0xFF.
    EXPECT_EQ(streams[2], std::string(12, '\xFF'));
    expectXrefMatches(pdf, 14);
    EXPECT_EQ(SavedPdf(pdf).qpdfProblems(), "");
}

// A page model from anywhere but a form can ask for any number of full-size logos.
TEST(PdfConverter, LogosPastTheDocumentBudgetStayWhite) {
    Page page;
    const render::Image black{1, 1, std::string("\0\0\0\xFF", 4)};
    for (int i = 0; i < 3; ++i) page.logos.push_back(render::Logo{0, 0, 4096, 4096, black});
    const std::string pdf = pdfOfPages({page});
    // 48 MiB each: the first fits in 64 MiB, the others come out as one white pixel, placed
    // at the logo's size all the same.
    EXPECT_NE(objectText(pdf, 9).find("/Width 4096\r\n/Height 4096\r\n"), std::string::npos);
    for (int object : {10, 11}) {
        EXPECT_NE(objectText(pdf, object).find("/Width 1\r\n/Height 1\r\n"), std::string::npos);
    }
    std::vector<std::string> streams = inflatedStreams(pdf);
    ASSERT_EQ(streams.size(), 4u);
    // The image that fits keeps every sample: 4096 * 4096 * 3 bytes.
    EXPECT_EQ(streams[1].size(), std::size_t{4096} * 4096 * 3);
    EXPECT_EQ(streams[2], "\xFF\xFF\xFF");
    // Counts every match by resuming one byte past each one.
    std::size_t placed = 0;
    for (std::size_t at = 0; (at = streams[0].find("4096 0 0 4096 ", at)) != std::string::npos;
         ++at) {
        ++placed;
    }
    EXPECT_EQ(placed, 3u);
}

TEST(PdfConverter, MediaBoxByPaperAndOrientation) {
    using render::PageOrientation;
    using render::PaperKind;
    struct Case {
        PaperKind paper;
        PageOrientation orientation;
        const char* box;
    } cases[] = {
        {PaperKind::dfLetter, PageOrientation::dfPortrait, "612 792"},
        {PaperKind::dfA4, PageOrientation::dfPortrait, "612 792"},
        {PaperKind::dfA5, PageOrientation::dfLandscape, "792 612"},
        {PaperKind::dfLegal, PageOrientation::dfLandscape, "1008 612"},
        {PaperKind::dfA3, PageOrientation::dfPortrait, "834 1188"},
        {PaperKind::dfA3, PageOrientation::dfLandscape, "1188 834"},
        {PaperKind::dfCustomPaper, PageOrientation::dfPortrait, "612 1008"},
    };
    for (const Case& c : cases) {
        Page page;
        page.PaperSize = c.paper;
        page.Orientation = c.orientation;
        // customWidth and customHeight are set in every case, yet the custom-paper row expects 612
        // by 1008, so they do not show in the box; landscape swaps the sides, as the A3 pair
        // shows.
        page.customWidth = 50;
        page.customHeight = 60;
        EXPECT_NE(pdfOfPages({page}).find(std::string("/MediaBox [ 0 0 ") + c.box + " ]"),
                  std::string::npos)
            << c.box;
    }
}

TEST(PdfConverter, FrameShapes) {
    Page page;
    render::Frame square;
    square.Left = 10;
    square.Top = 20;
    square.Width = 30;
    square.Height = 40;
    square.PenColor = render::rgb(255, 0, 0);
    square.BrushColor = render::kWhite;
    render::Frame round = square;
    round.FrameType = render::FrameShape::dfRound;
    round.Corner = 9;
    round.BrushStyle = render::BrushFill::bsClear;
    round.PenStyle = render::PenPattern::psDashDot;
    render::Frame ellipse = square;
    ellipse.FrameType = render::FrameShape::dfEllipse;
    ellipse.PenStyle = render::PenPattern::psDot;
    ellipse.Width = 31;
    page.frames = {square, round, ellipse};
    // The square sets pen colour, white fill, width 1 and a solid dash, then fills and strokes its
    // rectangle with B.
    const std::string content = inflatedStreams(pdfOfPages({page}))[0];
    // T = 1055: Y = 1035, B = 995, R = 40.
    EXPECT_NE(content.find(
                  "1.000 0.000 0.000 RG\r\n1.000 g\r\n1 w\r\n[] 0 d\r\n10 995 30 40 re\r\nB\r\n"),
              std::string::npos);
    // The clear brush leaves out the fill colour and ends with s to close and stroke; the dash-dot
    // pen gives [24 8], and the corner curves start 4 units in from each corner.
    EXPECT_NE(content.find(
                  "1.000 0.000 0.000 RG\r\n1 w\r\n[24 8] 0 d\r\n10 1031 m\r\n10 1035 14 1035 v\r\n"
                  "36 1035 l\r\n40 1035 40 1031 v\r\n40 999 l\r\n40 995 36 995 v\r\n14 995 l\r\n"
                  "10 995 10 999 v\r\ns\r\n"),
              std::string::npos);
    // The ellipse is four v curves through the side midpoints, x 25 from 10 + 31 / 2 in whole
    // numbers and y 1015 halfway between 1035 and 995, closed, filled and stroked by b.
    EXPECT_NE(
        content.find("1.000 g\r\n1 w\r\n10 1015 m\r\n10 1035 25 1035 v\r\n41 1035 41 1015 v\r\n"
                     "41 995 25 995 v\r\n10 995 10 1015 v\r\nb\r\n"),
        std::string::npos);
}

TEST(PdfConverter, LinesRepeatOnlyChangedSettings) {
    Page page;
    render::Line a{40, 10, 100, 10, render::kBlack, 1, render::PenPattern::psSolid};
    render::Line b = a;
    b.Y1 = b.Y2 = 20;
    render::Line c = b;
    c.PenWidth = 3;
    render::Line d = c;
    d.X1 = -35;
    d.PenStyle = render::PenPattern::psDashDot;
    d.PenColor = render::kYellow;
    page.lines = {a, b, c, d};
    const std::string content = inflatedStreams(pdfOfPages({page}))[0];
    // a writes colour, width and dash once; b shares them and adds only its path; c's width change
    // first strokes the pending paths with s, then writes 3 w; d changes colour and dash, keeps
    // its negative start X, and is stroked with S before Q.
    EXPECT_NE(
        content.find(
            "cm\r\n0.000 G\r\n1 w\r\n[] 8 d\r\n40 1045 m\r\n100 1045 l\r\n"
            "40 1035 m\r\n100 1035 l\r\n"
            "s\r\n3 w\r\n40 1035 m\r\n100 1035 l\r\n"
            "s\r\n1.000 1.000 0.000 RG\r\n[24 8] -3 d\r\n-35 1035 m\r\n100 1035 l\r\nS\r\nQ\r\n"),
        std::string::npos)
        << content;
}

TEST(PdfConverter, TextsAndFields) {
    Page page;
    render::TextObject text;
    text.Left = 5;
    text.Top = 11;
    text.Text = "(x)";
    text.Font = render::makeFont("Arial", 10, render::fsBold);
    text.Tag = 2;
    text.Angle = 45;
    page.texts.push_back(text);

    render::Field field;
    field.Left = 100;
    field.Top = 50;
    field.Width = 60;
    field.Height = 12;
    field.Data = "1234";
    field.Font = render::makeFont("Courier New", 8);
    render::Field right = field;
    right.Alignment = render::FieldAlignment::dfRight;
    right.AutoSize = true;
    render::Field wide = right;
    wide.Data = std::string(20, 'W');
    render::Field memo = field;
    memo.Format = render::FieldFormat::dfMemo;
    memo.Data = "one\r\ntwo\n";
    render::Field empty = field;
    empty.Data.clear();
    render::Field hidden = field;
    hidden.Visible = false;
    page.fields = {field, right, wide, memo, empty, hidden};

    const std::string content = inflatedStreams(pdfOfPages({page}))[0];
    // Arial bold maps to /F21 and the parentheses in the text are escaped.
    EXPECT_NE(
        content.find("BT\r\n0.000 g\r\n/F21 12 Tf\r\n1 0 0 1 5 1031 Tm\r\n(\\(x\\)) Tj\r\nET\r\n"),
        std::string::npos);
    // Each visible field with data is clipped to its box with W* n inside its own q before its
    // text is set.
    const std::string clip = "q\r\n100 992 60 12 re\r\nW*\r\nn\r\nBT\r\n0.000 g\r\n/F1 8 Tf\r\n";
    // The 1.333 text matrix is 96 / 72, cancelling the page's 0.75 scale for the text.
    EXPECT_NE(content.find(clip + "1.333 0 0 1.333 100 994 Tm\r\n(1234) Tj\r\nET\r\nQ\r\n"),
              std::string::npos);
    // Four fixed-pitch characters of 11 pixels are 26 wide: 60 - 26 - 6 = 28.
    EXPECT_NE(content.find("100 992 62 12 re\r\nW*\r\nn\r\nBT\r\n0.000 g\r\n/F1 8 Tf\r\n"
                           "1.333 0 0 1.333 128 994 Tm\r\n(1234) Tj\r\n"),
              std::string::npos);
    // Twenty characters are wider than the box, so the right-aligned text starts at the field's
    // left edge.
    EXPECT_NE(content.find("1.333 0 0 1.333 100 994 Tm\r\n(WWWWWWWWWWWWWWWWWWWW) Tj\r\n"),
              std::string::npos);
    EXPECT_NE(content.find("1.333 0 0 1.333 100 993 Tm\r\n(one) Tj\r\n1.333 0 0 1.333 100 982 "
                           "Tm\r\n(two) Tj\r\nET\r\n"),
              std::string::npos);
    // Empty and invisible fields write nothing at all.
    std::size_t qCount = 0;
    for (std::size_t at = 0; (at = content.find("q\r\n", at)) != std::string::npos; ++at) ++qCount;
    // One q is the page's outer save; the other four come from the field, right, wide and memo
    // boxes.
    EXPECT_EQ(qCount, 1u + 4u);
}

TEST(PdfConverter, MaxPagesAndRepeatedSaves) {
    TDF6toPDFConverter idle = makeWriter();
    idle.AddDFPage(Page{});
    std::ostringstream nothing;
    // A writer whose page limit was never raised saves nothing and returns false.
    EXPECT_FALSE(idle.SaveToStream(nothing));
    EXPECT_TRUE(nothing.str().empty());

    TDF6toPDFConverter writer = makeWriter();
    writer.setMaxPages(1);
    writer.AddDFPage(Page{});
    writer.AddDFPage(Page{});  // beyond the limit: dropped
    auto dir = common::PrivateDirectory::create();
    ASSERT_TRUE(dir.ok());
    const auto path = dir->path() / "a.pdf";
    ASSERT_TRUE(writer.SaveToFile(path).value());
    const auto size = std::filesystem::file_size(path);
    // A second save by the same writer returns false and leaves the earlier file untouched.
    EXPECT_FALSE(writer.SaveToFile(path).value());
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(writer.pagesWritten(), 1);
    // Saving into a missing directory must not leave a file there, whatever it reports.
    EXPECT_FALSE(writer.SaveToFile(dir->path() / "missing" / "b.pdf").ok() &&
                 std::filesystem::exists(dir->path() / "missing" / "b.pdf"));

    // After Clear the writer saves again; comments set before the page become % lines after the
    // header, and comments set after AddDFPage do not appear.
    writer.Clear();
    writer.setComments({"first", "second"});
    writer.Author = "Ana (QA)";
    writer.setMaxPages(1);
    writer.AddDFPage(Page{});
    writer.setComments({"ignored"});
    std::ostringstream again;
    EXPECT_TRUE(writer.SaveToStream(again));
    EXPECT_EQ(again.str().rfind("%PDF-1.2\r\n%first\r\n%second\r\n\r\n1 0 obj", 0), 0u);
    // Parentheses in the author are escaped, and /Author comes before /CreationDate.
    EXPECT_NE(again.str().find("<<\r\n/Author (Ana \\(QA\\))\r\n/CreationDate"), std::string::npos);
}

TEST(PdfConverter, EngineConversionIncludingAnEmptyEngine) {
    render::Engine engine;
    TDF6toPDFConverter empty = makeWriter();
    empty.ConvertToPDF(engine);
    std::ostringstream none;
    ASSERT_TRUE(empty.SaveToStream(none));
    // An engine with no pages still gives a document with an empty page tree that qpdf accepts.
    EXPECT_NE(none.str().find("/Count 0\r\n/Kids [ ]"), std::string::npos);
    EXPECT_EQ(SavedPdf(none.str()).qpdfProblems(), "");

    engine.addPage();
    engine.addPage().Orientation = render::PageOrientation::dfLandscape;
    TDF6toPDFConverter writer = makeWriter();
    writer.ConvertToPDF(engine);
    // ConvertToPDF raises the page limit to the engine's page count.
    EXPECT_EQ(writer.MaxPages(), 2);
    std::ostringstream out;
    ASSERT_TRUE(writer.SaveToStream(out));
    // Two pages give content 8, page 9, content 10, page 11, then tree, catalog and info: 14
    // objects.
    EXPECT_NE(out.str().find("/Kids [ 9 0 R 11 0 R ]"), std::string::npos);
    expectXrefMatches(out.str(), 14);
}

TEST(PdfConverter, ParentPlaceholderWidensBeyond9999Objects) {
    std::vector<Page> pages(5000);
    const std::string pdf = pdfOfPages(pages);  // 7 + 2 * 5000 objects before the tree
    // 7 + 2 * 5000 = 10007 objects, so the tree is 10008, the catalog 10009 and the info 10010;
    // the five-digit number leaves no /Parent starting with 0.
    EXPECT_NE(pdf.find("/Parent 10008 0 R"), std::string::npos);
    EXPECT_EQ(pdf.find("/Parent 0"), std::string::npos);
    expectXrefMatches(pdf, 10010);
    EXPECT_EQ(SavedPdf(pdf).qpdfProblems(), "");
}

TEST(PdfConverter, ReportPageReadsBackAsText) {
    render::DisplayLineOptions options;
    options.bandColour = render::rgb(220, 230, 240);
    // The report text goes through the same display-line and graphic-page steps as a report page
    // before saving.
    render::PageDisplayLines lines = render::buildDisplayLines(
        "RELATORIO DE VENDAS    PAGINA 1\r\nCLIENTE (A) \\ 1.234,56\r\nPre\xE7o total\r\n",
        options);
    std::optional<render::FindMark> mark;
    render::GraphicPage page = render::buildGraphicPage(lines, render::GraphicPageInput{}, mark);
    SavedPdf saved(pdfOfPages({page.page}));
    EXPECT_EQ(saved.qpdfProblems(), "");
    const std::string text = saved.text();
    EXPECT_NE(text.find("RELATORIO DE VENDAS    PAGINA 1"), std::string::npos) << text;
    EXPECT_NE(text.find("CLIENTE (A) \\ 1.234,56"), std::string::npos) << text;
    // Byte 0xE7 reads back as the accented letter because the fonts use WinAnsiEncoding.
    EXPECT_NE(text.find("Preço total"), std::string::npos) << text;
}

}  // namespace
}  // namespace vellumark::exporting
