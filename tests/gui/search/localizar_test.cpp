// The find window driven through its buttons and boxes over pages built by the masked
// display-line builder.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "gui/search/localizar.h"
#include "tests/core/search/scripted_answers.h"

namespace vellumark::gui {
// Drives the find window TLocalizar through its edit boxes and buttons over four pages, catching
// its signals with QSignalSpy and its messages with ScriptedAnswers. Each page is rendered on
// demand by a page-by-page reader into display lines with no mask. The first slot follows
// "Localizar", repeated "Próxima" and the end of the search, then a bad column. The second
// switches to searching inside earlier results, where only the given hit pages are read.
class LocalizarTest : public QObject {
    Q_OBJECT

    std::map<std::int32_t, std::string> pages = {{1, "CABECALHO\r\n"},
                                                 {2, "  TOTAL 10\r\nTOTAL 20\r\n"},
                                                 {3, "NADA\r\n"},
                                                 {4, "TOTAL 40\r\n"}};

    // The page count comes from the map size, 4. The reader renders the requested page's text and
    // reports Ok for every page. Hit pages are copied into the target only when a list is passed.
    TLocalizar::Target target(const std::vector<search::TgRegPsq>* hitPages = nullptr) {
        TLocalizar::Target t;
        t.pageCount = static_cast<std::int32_t>(pages.size());
        t.readPage =
            search::pageByPageReader([this](std::int32_t page, render::DisplayLineTexts& out) {
                render::buildDisplayLineTexts(pages[page], {}, out);
                return common::Status(common::Ok{});
            });
        if (hitPages != nullptr) t.hitPages = *hitPages;
        return t;
    }

  private slots:
    // The expected tuples fit page, line counted from 0, column counted from 1 and length: "
    // TOTAL 10" gives column 3 and "TOTAL 20" column 1, both with the 5 characters of "TOTAL".
    void findNextAndTheEndOfTheSearch() {
        search::ScriptedAnswers messages;
        TLocalizar window(messages);
        window.setTarget(target());
        QSignalSpy found(&window, &TLocalizar::foundPage);
        // "Próxima" stays disabled until a first search has run.
        QVERIFY(!window.LocProxBut().isEnabled());
        window.show();
        QTest::keyClicks(&window.LocalizarEdit(), "TOTAL");
        window.LocBut().click();
        QCOMPARE(found.count(), 1);
        QCOMPARE(found[0], (QList<QVariant>{2, 0, 3, 5}));
        QVERIFY(!window.isVisible());  // a match closes the window
        // Pages 1 and 3 hold no "TOTAL" and are passed over, so the third match lands on page 4.
        // The fourth call finds nothing, emits no signal and posts the end-of-search message.
        QVERIFY(window.nextAvailable());

        window.localizarProxima();
        QCOMPARE(found[1], (QList<QVariant>{2, 1, 1, 5}));
        window.localizarProxima();
        QCOMPARE(found[2].at(0).toInt(), 4);
        window.localizarProxima();
        QCOMPARE(found.count(), 3);
        QCOMPARE(messages.messages, std::vector<std::string>{"Fim da pesquisa..."});

        // Editing a box disables "Próxima" until "Localizar" is pressed.
        QTest::keyClicks(&window.ColunaEdit(), "x");
        QVERIFY(!window.LocProxBut().isEnabled());
        window.LocBut().click();
        QCOMPARE(messages.messages.back(), std::string("Coluna inválida, verifique..."));
    }

    // Only pages 3 and 4 are listed as hits. Page 3 ("NADA") has no match, so the one signal comes
    // from page 4. Its first value, 2, is the position of that page in the hit list, while the
    // page box shows the real page number 4.
    void resultsModeMovesAlongHitPages() {
        search::ScriptedAnswers messages;
        TLocalizar window(messages);
        const std::vector<search::TgRegPsq> hitPages = {{3, 0}, {4, 1}};
        window.setTarget(target(&hitPages));
        QSignalSpy hitPage(&window, &TLocalizar::foundHitPage);
        window.LocalizarEdit().setText("TOTAL");
        window.NaPesquisa().setChecked(true);
        window.LocBut().click();
        QCOMPARE(hitPage.count(), 1);
        QCOMPARE(hitPage[0], (QList<QVariant>{2, 0, 1, 5}));
        QCOMPARE(window.PaginaAtuEdit().text(), QString("4"));
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::LocalizarTest)
#include "localizar_test.moc"
