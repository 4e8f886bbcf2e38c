#pragma once
// The server has no person to ask: messages of the access check are kept for the log and
// every question is answered "no".
#include <string>
#include <vector>

#include "core/common/interaction.h"

namespace vellumark::server {

class ServerInteraction : public common::Interaction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showNotice(const std::string&) override {}
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kCancel; }
    bool askYesNo(const std::string&) override { return false; }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string&,
                                                          const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const std::string&,
                                                          const std::string&) override {
        return std::nullopt;
    }
    void progress(long long, long long) override {}
    bool keepResponsiveAndCheckCancel() override { return false; }

    std::vector<std::string> messages;
};

}  // namespace vellumark::server
