// The print dialog's controls and their rules, driven as a person would.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "gui/print/t_frm_imprim.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

// What a person sees of the rules: the scope, the mode and the two check boxes and edits.
struct Controls {
    QString scope;
    QString mode;
    bool apenasLinhas;
    bool inclAnt;
    QString edit1;
    QString edit2;
    bool operator==(const Controls&) const = default;
};

Controls controlsOf(const TFrmImprim& d) {
    QString scope;
    for (QRadioButton* r :
         {d.ImpriAtuRdBut, d.ImpriPesqRdBut, d.ImpriRangeRdBut, d.ImpriTudoRdBut}) {
        if (r->isChecked()) scope += r->text();
    }
    QString mode;
    for (QRadioButton* r : {d.ImpGraphRadioButton, d.ImpGraphAnotRadioButton, d.ImpTextRadioButton})
        if (r->isChecked()) mode += r->text();
    return {scope,
            mode,
            d.ApenasLinhasComPesquisaCheckBox->isChecked(),
            d.InclAntTxtCheckBox->isChecked(),
            d.Edit1->text(),
            d.Edit2->text()};
}

QString describe(const Controls& c) {
    return QStringLiteral("[%1 | %2 | apenas %3 | anot %4 | '%5' '%6']")
        .arg(c.scope, c.mode)
        .arg(c.apenasLinhas)
        .arg(c.inclAnt)
        .arg(c.edit1, c.edit2);
}

const QString kAtual = QStringLiteral("Imprimir a Página Atual");
const QString kPesq = QStringLiteral("Imprimir Pesquisa");
const QString kRange = QStringLiteral("Imprimir Páginas de");
const QString kTudo = QStringLiteral("Imprimir todo o Relatório");
const QString kGraph = QStringLiteral("Impressão Gráfica");
const QString kAnot = QStringLiteral("Impressão Gráfica com anotações gráficas");
const QString kText = QStringLiteral("Impressão Texto");

}  // namespace

class PrintDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void startsOnTheCurrentPageInGraphicMode() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Imprimir"));
        QVERIFY(dialog.ImprBut->isDefault());
        QCOMPARE(dialog.ImprBut->text(), QStringLiteral("&Imprimir"));
        QCOMPARE(dialog.SairBut->text(), QStringLiteral("&Sair"));
        QCOMPARE(dialog.InclAntTxtCheckBox->text(), QStringLiteral("Com as anotações de texto"));
        QCOMPARE(dialog.ApenasLinhasComPesquisaCheckBox->text(),
                 QStringLiteral("Apenas as Linhas com Pesquisa"));
        QCOMPARE(controlsOf(dialog), (Controls{kAtual, kGraph, false, false, {}, {}}));
    }

    // Each row: what a person does, from the dialog as it opens, and what the controls show.
    void rulesFollowOneAnother() {
        using Steps = std::function<void(TFrmImprim&)>;
        const auto type = [](QLineEdit* edit, const QString& text) {
            QTest::keyClicks(edit, text);
        };
        struct Row {
            const char* name;
            Steps steps;
            Controls expected;
        };
        const std::vector<Row> rows = {
            {"typing a first page chooses the range",
             [&](TFrmImprim& d) { type(d.Edit1, "3"); },
             {kRange, kGraph, false, false, "3", {}}},
            {"typing a last page alone chooses nothing",
             [&](TFrmImprim& d) { type(d.Edit2, "4"); },
             {kAtual, kGraph, false, false, {}, "4"}},
            {"hit lines only: search scope, text mode, no notes, edits emptied",
             [&](TFrmImprim& d) {
                 type(d.Edit1, "3");
                 type(d.Edit2, "4");
                 d.ImpGraphAnotRadioButton->click();
                 d.InclAntTxtCheckBox->click();
                 d.ApenasLinhasComPesquisaCheckBox->click();
             },
             {kPesq, kText, true, false, {}, {}}},
            {"notes clear hit lines only",
             [](TFrmImprim& d) {
                 d.ApenasLinhasComPesquisaCheckBox->click();
                 d.InclAntTxtCheckBox->click();
             },
             {kPesq, kText, false, true, {}, {}}},
            {"a graphic mode keeps hit lines only while there are no notes",
             [](TFrmImprim& d) {
                 d.ApenasLinhasComPesquisaCheckBox->click();
                 d.ImpGraphRadioButton->click();
             },
             {kPesq, kGraph, true, false, {}, {}}},
            {"typing a first page leaves the search and its hit lines",
             [&](TFrmImprim& d) {
                 d.ApenasLinhasComPesquisaCheckBox->click();
                 type(d.Edit1, "2");
             },
             {kRange, kText, false, false, "2", {}}},
            {"choosing the range clears hit lines only",
             [](TFrmImprim& d) {
                 d.ApenasLinhasComPesquisaCheckBox->click();
                 d.ImpriRangeRdBut->click();
             },
             {kRange, kText, false, false, {}, {}}},
            {"the whole report empties the edits and clears hit lines only",
             [&](TFrmImprim& d) {
                 d.ApenasLinhasComPesquisaCheckBox->click();
                 type(d.Edit2, "9");
                 d.ImpriTudoRdBut->click();
             },
             {kTudo, kText, false, false, {}, {}}},
            {"the search scope empties the range",
             [&](TFrmImprim& d) {
                 type(d.Edit1, "1");
                 type(d.Edit2, "2");
                 d.ImpriPesqRdBut->click();
             },
             {kPesq, kGraph, false, false, {}, {}}},
            {"the current page empties the range",
             [&](TFrmImprim& d) {
                 type(d.Edit1, "5");
                 d.ImpriAtuRdBut->click();
             },
             {kAtual, kGraph, false, false, {}, {}}},
        };
        for (const Row& row : rows) {
            ScriptedInteraction interaction;
            TFrmImprim dialog(interaction);
            dialog.show();
            row.steps(dialog);
            const Controls shown = controlsOf(dialog);
            QVERIFY2(shown == row.expected,
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(row.name, describe(shown), describe(row.expected))));
        }
    }

    void specialModeLeavesOnlyTheSearch() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction);
        QTest::keyClicks(dialog.Edit1, "2");
        dialog.setSpecialMode(true);
        QVERIFY(dialog.specialMode());
        QCOMPARE(controlsOf(dialog).scope, kPesq);
        QCOMPARE(dialog.Edit1->text(), QString());
        for (QWidget* off :
             std::initializer_list<QWidget*>{dialog.ImpriAtuRdBut, dialog.ImpriRangeRdBut,
                                             dialog.ImpriTudoRdBut, dialog.Edit1, dialog.Edit2}) {
            QVERIFY(!off->isEnabled());
        }
        QVERIFY(dialog.ImpriPesqRdBut->isEnabled());
        QVERIFY(dialog.ApenasLinhasComPesquisaCheckBox->isEnabled());
        dialog.setSpecialMode(false);
        for (QWidget* on :
             std::initializer_list<QWidget*>{dialog.ImpriAtuRdBut, dialog.ImpriRangeRdBut,
                                             dialog.ImpriTudoRdBut, dialog.Edit1}) {
            QVERIFY(on->isEnabled());
        }
        QCOMPARE(controlsOf(dialog).scope, kPesq);
    }

    void sairSetsTheCancelFlagAndCloses() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction);
        dialog.show();
        QVERIFY(!dialog.cancelRequested());
        dialog.SairBut->click();
        QVERIFY(dialog.cancelRequested());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::PrintDialogTest)
#include "print_dialog_test.moc"
