// A first look at the viewer on a real X server (run under Xvfb by scripts/test, never offscreen):
// the built program starts on the demo archive, and the frame, set up as the program sets it up,
// runs a query on the demo statement and is paged with PgDn through its hit pages. Screenshots of
// the whole screen land in VELLUMARK_TOUR_OUTPUT for a person to look at; a blank one fails.
//   VELLUMARK_TOUR_ARCHIVE  the demo archive (scripts/demo-archive) with its catalogue made
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <filesystem>
#include <map>

#include "gui/search/query_dlg.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/position_controls.h"
#include "gui/viewer/qt_interaction.h"
#include "gui/viewer/qt_translations.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

fs::path demoArchive() {
    return qEnvironmentVariable("VELLUMARK_TOUR_ARCHIVE").toStdString();
}

QString output(const QString& name) {
    QDir().mkpath(QStringLiteral(VELLUMARK_TOUR_OUTPUT));
    return QStringLiteral(VELLUMARK_TOUR_OUTPUT "/") + name;
}

// A picture is blank when one colour covers nearly all of it or it has hardly any colours.
QString blankness(const QImage& picture) {
    if (picture.isNull()) return QStringLiteral("no picture");
    std::map<QRgb, long long> counts;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) ++counts[line[x]];
    }
    long long total = 0, most = 0;
    for (const auto& [colour, count] : counts) {
        total += count;
        most = std::max(most, count);
    }
    if (counts.size() < 8 || most * 100 > total * 97)
        return QStringLiteral("%1 colours, the commonest on %2% of the screen")
            .arg(counts.size())
            .arg(most * 100 / std::max(total, 1LL));
    return {};
}

// The whole X screen, as a person in front of it would see it, saved under `name`.
QString screenshot(const QString& name) {
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path = output(name);
    if (!picture.save(path)) return QStringLiteral("cannot save ") + path;
    qInfo("screenshot: %s", qPrintable(path));
    return blankness(picture);
}

// The program's own dialogs, except that the query dialog is answered with a query of the tour
// and messages are noted rather than shown, so nothing waits for a person.
class TourInteraction : public QtInteraction {
  public:
    void runModal(QDialog& dialog) override {
        if (auto* query = qobject_cast<TQueryDlg*>(&dialog)) {
            query->setQuery(accounts);
            query->accept(false);
            return;
        }
        dialog.reject();
    }
    void showMessageBox(const std::string& text) override { messages.append(text.c_str()); }

    search::EasyQuery accounts;
    QStringList messages;
};

}  // namespace

class ViewerTour : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(fs::is_directory(demoArchive()), "VELLUMARK_TOUR_ARCHIVE names no archive");
        QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    }

    // The built program, started as the README starts it, shows its frame on the report.
    void builtViewerStartsOnTheDemoReport() {
        QProcess viewer;
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        viewer.start(
            QStringLiteral(VELLUMARK_VIEWER),
            {QString::fromStdString((demoArchive() / "VENDAS" / "VENDAS01.DAT").string())});
        QVERIFY2(viewer.waitForStarted(10000), qPrintable(viewer.errorString()));
        auto shown = [] {
            QProcess tree;
            tree.start(QStringLiteral("xwininfo"),
                       {QStringLiteral("-root"), QStringLiteral("-tree")});
            tree.waitForFinished(5000);
            return QString::fromUtf8(tree.readAllStandardOutput())
                .contains(QStringLiteral("\"Vellumark - Viewer V"));
        };
        const bool started =
            QTest::qWaitFor([&] { return viewer.state() != QProcess::Running || shown(); }, 60000);
        QVERIFY2(viewer.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the viewer ended with %1").arg(viewer.exitCode())));
        QVERIFY2(started, "no window titled \"Vellumark - Viewer V...\" within a minute");
        QTest::qWait(3000);  // its first paint and the assisted open over it
        const QString blank = screenshot(QStringLiteral("viewer-start.png"));
        viewer.terminate();
        if (!viewer.waitForFinished(10000)) viewer.kill();
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank screenshot: ") + blank));
    }

    // A query with hits on pages 3, 7 and 12 of the statement; PgDn through the pages between.
    void queryThenPgDnThroughTheHitPages() {
        TourInteraction interaction;
        for (std::size_t row = 0; row < 3; ++row) {
            static const char* const kAccounts[] = {"10003-3", "10007-7", "10012-2"};
            interaction.accounts.rows[row] = {"CONTA", "=", kAccounts[row], row < 2 ? "OR" : ""};
        }
        TFrameForm frame(interaction, QCoreApplication::applicationDirPath().toStdString());
        frame.resize(1200, 900);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.openReports(
            {QString::fromStdString((demoArchive() / "EXTRATO" / "EXTRATO01.DAT").string())});
        TEditForm* report = frame.activeReport();
        QVERIFY2(report, qPrintable(interaction.messages.join('\n')));
        frame.actions().montarQuery->trigger();
        QVERIFY2(interaction.messages.isEmpty(), qPrintable(interaction.messages.join('\n')));
        QLabel* hit = frame.searchControls().positionLabel();
        QCOMPARE(report->currentPage(), 3);
        QCOMPARE(hit->text(), QStringLiteral("1 de 3"));

        struct Stop {
            int page;
            const char* hitLabel;
        };
        for (const Stop& stop : {Stop{7, "2 de 3"}, Stop{12, "3 de 3"}}) {
            for (int key = 0; key < 200 && report->currentPage() < stop.page; ++key) {
                QTest::keyClick(&report->scrollBox(), Qt::Key_PageDown);
                if (report->currentPage() < stop.page) QVERIFY(!hit->text().startsWith("3 "));
            }
            QCOMPARE(report->currentPage(), stop.page);
            QVERIFY(report->marksShown());
            QCOMPARE(hit->text(), QString::fromLatin1(stop.hitLabel));
            if (stop.page == 7) {
                QTest::qWait(500);
                const QString blank = screenshot(QStringLiteral("viewer-tour.png"));
                QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank screenshot: ") + blank));
            }
        }
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::ViewerTour)
#include "viewer_tour.moc"
