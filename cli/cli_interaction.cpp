/*
 * Implements the command line's side of the interaction interface. Messages and questions go to
 * one stream and notices to another, and every question gets the answer fixed at construction.
 * showMessage first checks the exact texts registered with treatAsNotice, then appends the hint of
 * each registered prefix the text starts with, so both kinds of registration must happen before
 * the messages they should affect. File choices return no path, progress is dropped and
 * cancellation is never reported.
 */
#include "cli/cli_interaction.h"

#include <algorithm>
#include <iostream>

namespace vellumark::cli {

CliInteraction::CliInteraction(common::Answer answer)
    : answer_(answer), messages_(std::cerr), notices_(std::clog) {}

CliInteraction::CliInteraction(common::Answer answer, std::ostream& messages)
    : answer_(answer), messages_(messages), notices_(messages) {}

void CliInteraction::addHint(std::string message, std::string hint) {
    hints_.emplace_back(std::move(message), std::move(hint));
}

void CliInteraction::treatAsNotice(std::string text) {
    noticeTexts_.push_back(std::move(text));
}

void CliInteraction::showMessage(const std::string& text) {
    // An exact match sends the text to showNotice without any hints; a text that merely starts
    // with a registered notice text stays a message.
    if (std::ranges::find(noticeTexts_, text) != noticeTexts_.end()) return showNotice(text);
    messages_ << text;
    for (const auto& [message, hint] : hints_) {
        if (text.starts_with(message)) messages_ << " (" << hint << ')';
    }
    messages_ << '\n';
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
    // Any answer other than kYes, including the default kNo, reads as no here.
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
