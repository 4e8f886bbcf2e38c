#pragma once
// Answers what the search asks of a person from a script and keeps what it was shown.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/interaction.h"

namespace vellumark::search {

class ScriptedAnswers : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kNo; }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string&,
                                                          const std::string&) override {
        return fileToChoose;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const std::string&,
                                                          const std::string&) override {
        return fileToChoose;
    }
    // Counts the pages let run; asks to stop at page `stopAfter`.
    bool keepResponsiveAndCheckCancel() override { return ++pagesLetRun == stopAfter; }

    std::vector<std::string> messages;
    std::optional<std::filesystem::path> fileToChoose;
    int pagesLetRun = 0;
    int stopAfter = -1;
};

}  // namespace vellumark::search
