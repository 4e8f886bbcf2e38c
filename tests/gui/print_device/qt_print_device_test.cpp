// The printer device writing PDF files through QPrinter, read back by poppler's tools: text
// jobs with bold lines and sheet breaks, documents appended into one file, the page image
// with its drawing, and a file that cannot be written.
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <string>

#include "core/render/page_model.h"
#include "gui/print/qt_print_device.h"
#include "tests/gui/pdf_reading.h"

namespace vellumark::gui {
namespace {

// With the PDF format and a file name set, the printer writes a file that the tests read back with
// poppler's tools.
void toPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

}  // namespace

class QtPrintDeviceTest : public QObject {
    Q_OBJECT

  private slots:
    // One bold line and 150 plain lines make the first job span more than one sheet; the second
    // job has a single line.
    void textJobsBreakSheetsAndPrintHitLinesInBold() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("texto.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf);
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10));
        // Each step is checked, so a failure names the call that broke instead of surfacing later
        // in the file's contents.
        QVERIFY(device.beginTextJob().ok());
        QVERIFY(device.printTextLine("\xC1REA ACHADA", true).ok());
        for (int i = 1; i <= 150; ++i) {
            QVERIFY(device.printTextLine("LINHA " + std::to_string(i), false).ok());
        }
        QVERIFY(device.endTextJob().ok());
        QVERIFY(device.beginTextJob().ok());
        QVERIFY(device.printTextLine("OUTRO DOCUMENTO", false).ok());
        QVERIFY(device.endTextJob().ok());
        // finish() closes the file. The PDF is read only after it returns.
        QVERIFY(device.finish().ok());

        // One entry per text job: the first job took at least two sheets and the second took one.
        QCOMPARE(device.documentSheets().size(), std::size_t{2});
        QVERIFY(device.documentSheets()[0] >= 2);
        QCOMPARE(device.documentSheets()[1], 1);
        // The file holds the first job's sheets plus one, so the second job started on a sheet of
        // its own in the same file.
        QCOMPARE(pdfPages(pdf), device.documentSheets()[0] + 1);
        const std::string text = outputOf(QStringLiteral("pdftotext '%1' -").arg(pdf));
        QVERIFY(text.find("ÁREA ACHADA") != std::string::npos);
        // Each line is searched with its newline, so "LINHA 1" cannot match inside "LINHA 150".
        for (int i : {1, 75, 150}) {
            QVERIFY2(text.find("LINHA " + std::to_string(i) + "\n") != std::string::npos,
                     text.c_str());
        }
        const std::string lastSheet =
            outputOf(QStringLiteral("pdftotext -f %1 '%2' -").arg(pdfPages(pdf)).arg(pdf));
        // Reads only the file's last page; the second job's line has to open it.
        QCOMPARE(lastSheet.substr(0, 15), std::string("OUTRO DOCUMENTO"));
        const std::string fonts = outputOf(QStringLiteral("pdffonts '%1'").arg(pdf));
        // A bold font in the file shows that the line printed with the bold flag used a bold face.
        QVERIFY2(fonts.find("Bold") != std::string::npos, fonts.c_str());
    }

    // Two documents of two sheets and one sheet go into one file. documentSheets records each
    // document's count, and the file holds their sum.
    void drawnDocumentsAreAppendedPageByPage() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("paginas.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf);
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10));
        render::Page page;
        render::TextObject text;
        text.Left = 10;
        text.Top = 10;
        text.Width = 400;
        text.Height = 20;
        text.Text = "PAGINA DESENHADA";
        page.texts.push_back(text);
        for (int sheets : {2, 1}) {
            QVERIFY(device.beginDocument().ok());
            QVERIFY(device.drawPage(page).ok());
            for (int sheet = 2; sheet <= sheets; ++sheet) {
                QVERIFY(device.newPage().ok());
                // newPage advances pageNumber, so the second sheet of a document reports 2.
                QCOMPARE(device.pageNumber(), sheet);
                QVERIFY(device.drawPageImage(page, nullptr).ok());
            }
            QVERIFY(device.endDocument().ok());
        }
        QVERIFY(device.finish().ok());
        QCOMPARE(device.documentSheets(), (std::vector<int>{2, 1}));
        QCOMPARE(pdfPages(pdf), 3);
        const std::string first = outputOf(QStringLiteral("pdftotext -l 1 '%1' -").arg(pdf));
        QVERIFY2(first.find("PAGINA DESENHADA") != std::string::npos, first.c_str());
    }

    // A solid black 8 by 8 frame lies under a 4 by 4 white drawing with one red pixel at (2, 2).
    // The pixels are masked to their colour bits, leaving out alpha.
    void theDrawingCoversThePageOnlyWhereItIsDrawn() {
        render::Page page;
        render::Frame band;
        band.Width = 8;
        band.Height = 8;
        band.PenStyle = render::PenPattern::psClear;
        band.BrushStyle = render::BrushFill::bsSolid;
        band.BrushColor = 0x000000;
        page.frames.push_back(band);
        annotations::Bitmap drawing = annotations::Bitmap::white(4, 4);
        drawing.at(2, 2) = 0xFF0000;
        const QImage shown = pageImageWithDrawing(page, &drawing);
        QCOMPARE(shown.pixel(2, 2) & 0xFFFFFF, QRgb{0xFF0000});
        QCOMPARE(shown.pixel(1, 1) & 0xFFFFFF, QRgb{0x000000});  // white lets the page through
        QCOMPARE(shown.pixel(6, 6) & 0xFFFFFF, QRgb{0x000000});  // past the drawing
    }

    // The printer's failure to open the file is returned by the first call and names the path.
    // Later lines fail too, but finish still succeeds.
    void aFileThatCannotBeWrittenIsThePrintersError() {
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, QStringLiteral("/nonexistent-folder/x.pdf"));
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10));
        const common::Status begun = device.beginTextJob();
        QVERIFY(!begun.ok());
        QVERIFY(begun.error().message.find("/nonexistent-folder/x.pdf") != std::string::npos);
        QVERIFY(!device.printTextLine("x", false).ok());
        QVERIFY(device.finish().ok());
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::QtPrintDeviceTest)
#include "qt_print_device_test.moc"
