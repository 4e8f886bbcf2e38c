// The printer device writing PDF files through QPrinter, read back by poppler's tools: text
// jobs with bold lines and sheet breaks, documents appended into one file, the page image
// with its drawing, files already there, and a file that cannot be written.
#include <sys/resource.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/render/page_model.h"
#include "gui/paint/qt_print_device.h"
#include "tests/gui/pdf_reading.h"

namespace vellumark::gui {
namespace {

// Points the printer at a PDF file before any device is built on it, so each test can read its
// output back with poppler's tools.
void toPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

}  // namespace

// QTEST_MAIN runs each private slot below as one test case, in the order they are declared.
class QtPrintDeviceTest : public QObject {
    Q_OBJECT

  private slots:
    // Two text jobs go into one file: the first is one bold line and then 150 plain lines, which
    // must spill onto a second sheet, and the second job must start on a sheet of its own.
    void textJobsBreakSheetsAndPrintHitLinesInBold() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("texto.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf);
        // The third argument is whether an existing file may be replaced; here the file does not
        // exist yet, so false is enough.
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10), false);
        QVERIFY(device.beginTextJob().ok());
        // The line goes in with the single byte \xC1 and must come back from pdftotext as the Á
        // checked below, so the device takes its text lines as Latin-1.
        QVERIFY(device.printTextLine("\xC1REA ACHADA", true).ok());
        for (int i = 1; i <= 150; ++i) {
            QVERIFY(device.printTextLine("LINHA " + std::to_string(i), false).ok());
        }
        QVERIFY(device.endTextJob().ok());
        QVERIFY(device.beginTextJob().ok());
        QVERIFY(device.printTextLine("OUTRO DOCUMENTO", false).ok());
        QVERIFY(device.endTextJob().ok());
        QVERIFY(device.finish().ok());

        // There is one entry per text job, in job order; the first job's 151 lines need at least 2
        // sheets, and the second job's one line needs exactly 1.
        QCOMPARE(device.documentSheets().size(), std::size_t{2});
        QVERIFY(device.documentSheets()[0] >= 2);
        QCOMPARE(device.documentSheets()[1], 1);
        // pdfPages gives -1 for a file poppler cannot read, so this also proves the output is a
        // whole PDF; for example, 2 sheets plus 1 means 3 pages.
        QCOMPARE(pdfPages(pdf), device.documentSheets()[0] + 1);
        const std::string text = outputOf(QStringLiteral("pdftotext '%1' -").arg(pdf));
        QVERIFY(text.find("ÁREA ACHADA") != std::string::npos);
        for (int i : {1, 75, 150}) {
            // The trailing newline makes the match cover the whole line, so "LINHA 1" cannot be
            // satisfied by "LINHA 15".
            QVERIFY2(text.find("LINHA " + std::to_string(i) + "\n") != std::string::npos,
                     text.c_str());
        }
        // The -f option, given the last page number, extracts only the final sheet; "OUTRO
        // DOCUMENTO" is 15 characters, so it must be the very first thing on that sheet.
        const std::string lastSheet =
            outputOf(QStringLiteral("pdftotext -f %1 '%2' -").arg(pdfPages(pdf)).arg(pdf));
        QCOMPARE(lastSheet.substr(0, 15), std::string("OUTRO DOCUMENTO"));
        // pdffonts lists the fonts in the file; a Bold entry shows that the hit line was printed
        // in a bold face.
        const std::string fonts = outputOf(QStringLiteral("pdffonts '%1'").arg(pdf));
        QVERIFY2(fonts.find("Bold") != std::string::npos, fonts.c_str());
    }

    // Two drawn documents are appended into one file: the first has 2 sheets and the second has 1,
    // which gives 3 pages.
    void drawnDocumentsAreAppendedPageByPage() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("paginas.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf);
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10), false);
        render::Page page;
        render::TextObject text;
        text.Left = 10;
        text.Top = 10;
        text.Width = 400;
        text.Height = 20;
        text.Text = "PAGINA DESENHADA";
        page.texts.push_back(text);
        // With sheets = 2, the inner loop runs once, adds sheet 2 and draws onto it; with sheets =
        // 1, it does not run, so that document is only the sheet drawn by drawPage.
        for (int sheets : {2, 1}) {
            QVERIFY(device.beginDocument().ok());
            QVERIFY(device.drawPage(page).ok());
            for (int sheet = 2; sheet <= sheets; ++sheet) {
                QVERIFY(device.newPage().ok());
                // After the first newPage of a document, pageNumber must read 2, which means it
                // counts sheets inside the current document.
                QCOMPARE(device.pageNumber(), sheet);
                QVERIFY(device.drawPageImage(page, nullptr).ok());
            }
            QVERIFY(device.endDocument().ok());
        }
        QVERIFY(device.finish().ok());
        QCOMPARE(device.documentSheets(), (std::vector<int>{2, 1}));
        QCOMPARE(pdfPages(pdf), 3);
        // The -l 1 option limits extraction to page 1, where the first document's drawPage put the
        // text.
        const std::string first = outputOf(QStringLiteral("pdftotext -l 1 '%1' -").arg(pdf));
        QVERIFY2(first.find("PAGINA DESENHADA") != std::string::npos, first.c_str());
    }

    // drawingLayer turns a Bitmap into an image of the same size in which white pixels are fully
    // transparent and other pixels keep their colour with full alpha, so 0xFF0000 becomes
    // 0xFFFF0000.
    void theDrawingCoversThePageOnlyWhereItIsDrawn() {
        annotations::Bitmap drawing = annotations::Bitmap::white(4, 4);
        drawing.at(2, 2) = 0xFF0000;
        const QImage layer = drawingLayer(drawing);
        QCOMPARE(layer.size(), QSize(4, 4));
        QCOMPARE(layer.pixel(2, 2), QRgb{0xFFFF0000});
        QCOMPARE(qAlpha(layer.pixel(1, 1)), 0);  // white lets the page through
        annotations::Bitmap broken = drawing;
        // With one pixel removed, a 4x4 bitmap holds 15 values instead of 16, and drawingLayer
        // must return a null image rather than read past the data.
        broken.pixels.pop_back();
        QVERIFY(drawingLayer(broken).isNull());
    }

    // A file already there stays unless replacing is allowed; a link is replaced itself, and
    // what it points at is never written.
    void existingFilesAreReplacedOnlyWhenAllowed() {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        std::ofstream(folder / "alvo.txt") << "guardado";
        // The printer's target ligacao.pdf is a symbolic link to alvo.txt, which holds one line of
        // text.
        std::filesystem::create_symlink(folder / "alvo.txt", folder / "ligacao.pdf");
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir.filePath(QStringLiteral("ligacao.pdf")));
        // The same printer is used for both passes, but each pass builds a new device: the first
        // refuses the existing link, and the second replaces it.
        for (bool replace : {false, true}) {
            QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10), replace);
            const common::Status begun = device.beginTextJob();
            QCOMPARE(begun.ok(), replace);
            if (!replace) {
                QCOMPARE(begun.error().message, std::string("Arquivo já Existe"));
                continue;
            }
            QVERIFY(device.printTextLine("NOVO", false).ok());
            QVERIFY(device.finish().ok());
        }
        // After replacing, ligacao.pdf is a regular PDF file in the link's place, not a write
        // through the link.
        QVERIFY(!std::filesystem::is_symlink(folder / "ligacao.pdf"));
        QVERIFY(outputOf(QStringLiteral("pdftotext '%1' -").arg(dir.filePath("ligacao.pdf")))
                    .starts_with("NOVO"));
        // The link's target still holds its original line, so the write never followed the link.
        std::ifstream kept(folder / "alvo.txt");
        std::string text;
        std::getline(kept, text);
        QCOMPARE(text, std::string("guardado"));
    }

    // Writes that fail (as on a full disk) fail the print, and the partial file goes.
    void aFileThatCannotBeWrittenWholeIsRemoved() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cheio.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, pdf);
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10), false);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // SIGXFSZ is ignored so that going over the file size limit makes the write fail with an
        // error instead of ending the test process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // The cap is 4096 bytes, far less than 2000 text lines need, so the file cannot be written
        // whole.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        common::Status status = device.beginTextJob();
        // The loop stops at the first failing line; the failure may instead appear only at
        // endTextJob or finish, when buffered data is written out.
        for (int i = 0; status.ok() && i < 2000; ++i) {
            status = device.printTextLine("LINHA " + std::to_string(i), false);
        }
        if (status.ok()) status = device.endTextJob();
        if (status.ok()) status = device.finish();
        // The old limit and signal handler are restored before any check, so a failing QVERIFY,
        // which returns early, cannot leave the cap in place for later tests.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!status.ok());
        QVERIFY2(status.error().message.find("O arquivo " + pdf.toStdString() +
                                             " ficou incompleto.") != std::string::npos,
                 status.error().message.c_str());
        // The partly written file must be removed, not left as a broken PDF.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!device.beginTextJob().ok());  // the run's later documents fail alike
        QVERIFY(!QFile::exists(pdf));
    }

    void aFileThatCannotBeWrittenIsThePrintersError() {
        QPrinter printer(QPrinter::HighResolution);
        // The folder does not exist, so the printer cannot open the file.
        toPdf(printer, QStringLiteral("/nonexistent-folder/x.pdf"));
        QtPrintDevice device(printer, QFont(QStringLiteral("Courier New"), 10), false);
        const common::Status begun = device.beginTextJob();
        QVERIFY(!begun.ok());
        // The error must name the file that could not be written.
        QVERIFY(begun.error().message.find("/nonexistent-folder/x.pdf") != std::string::npos);
        QVERIFY(!device.printTextLine("x", false).ok());
        // Once the job has failed there is nothing left to close, so finish still reports success.
        QVERIFY(device.finish().ok());
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::QtPrintDeviceTest)
#include "qt_print_device_test.moc"
