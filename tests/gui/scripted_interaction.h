/*
 * Test double for QtInteraction that records what the viewer shows and answers from public fields
 * the test sets beforehand. Messages, notices and questions are all collected in messages, and
 * both kinds of question get the negative answer. The file, font and colour choosers return
 * filesToChoose, fontToChoose and colourToChoose, and they keep the filter, font or colour they
 * were given. Desktop opens are logged and reported as successful.
 */
#pragma once
// Answers every dialog of the viewer from a script and keeps what was shown.
#include <QDialog>
#include <QStringList>
#include <deque>
#include <string>
#include <vector>

#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

class ScriptedInteraction : public QtInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showNotice(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string& question) override {
        messages.push_back(question);
        return common::Answer::kNo;
    }
    bool askYesNo(const std::string& question) override {
        messages.push_back(question);
        return false;
    }
    QStringList chooseFilesToOpen(const QString& filter, const QString&) override {
        lastFilter = filter;
        return filesToChoose;
    }
    std::optional<QFont> chooseFont(const QFont& initial) override {
        lastFont = initial;
        return fontToChoose;
    }
    std::optional<QColor> chooseColour(const QColor& initial) override {
        lastColour = initial;
        return colourToChoose;
    }
    bool openWithDesktop(const QString& path) override {
        opened.append(path);
        return true;
    }
    // The dialog is never executed and only its title is kept, so a subclass that needs the dialog
    // to end must accept or reject it itself.
    void runModal(QDialog& dialog) override { modalTitles.append(dialog.windowTitle()); }

    std::vector<std::string> messages;
    QStringList filesToChoose;
    QString lastFilter;
    // While this optional stays empty, chooseFont returns no font; the same holds for
    // colourToChoose and chooseColour.
    std::optional<QFont> fontToChoose;
    QFont lastFont;
    std::optional<QColor> colourToChoose;
    QColor lastColour;
    QStringList opened;
    QStringList modalTitles;
};

}  // namespace vellumark::gui
