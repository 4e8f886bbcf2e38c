#include "cli/cli_interaction.h"

#include <iostream>

namespace vellumark::cli {

CliInteraction::CliInteraction(common::Answer answer)
    : answer_(answer), messages_(std::cerr), notices_(std::clog) {}

CliInteraction::CliInteraction(common::Answer answer, std::ostream& messages)
    : answer_(answer), messages_(messages), notices_(messages) {}

void CliInteraction::showMessage(const std::string& text) {
    messages_ << text << '\n';
}

void CliInteraction::showNotice(const std::string& text) {
    notices_ << text << '\n';
}

common::Answer CliInteraction::askYesNoCancel(const std::string& question) {
    messages_ << question << '\n';
    return answer_;
}

bool CliInteraction::askYesNo(const std::string& question) {
    messages_ << question << '\n';
    return answer_ == common::Answer::kYes;
}

std::optional<std::filesystem::path> CliInteraction::chooseFileToOpen(const std::string&,
                                                                      const std::string&) {
    return std::nullopt;
}

std::optional<std::filesystem::path> CliInteraction::chooseFileToSave(const std::string&,
                                                                      const std::string&) {
    return std::nullopt;
}

void CliInteraction::progress(long long, long long) {}

bool CliInteraction::keepResponsiveAndCheckCancel() {
    return false;
}

}  // namespace vellumark::cli
