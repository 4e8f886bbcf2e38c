#pragma once
// The command line's answer to everything core asks of a person: messages go to stderr,
// notices to std::clog (which main silences unless the run is --verbose), questions get the
// answer fixed for the run, file choices are declined, no progress shown.
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "core/common/interaction.h"

namespace vellumark::cli {

class CliInteraction : public common::Interaction {
  public:
    explicit CliInteraction(common::Answer answer = common::Answer::kNo);
    // For tests of commands: messages and notices go to `messages` instead.
    CliInteraction(common::Answer answer, std::ostream& messages);

    // A message that begins with `message` is followed by `hint`, which says what to do on
    // this command line (the option that would have let it through).
    void addHint(std::string message, std::string hint);
    // A message that only reports progress (`text` exactly) is a notice here.
    void treatAsNotice(std::string text);

    void showMessage(const std::string& text) override;
    void showNotice(const std::string& text) override;
    common::Answer askYesNoCancel(const std::string& question) override;
    bool askYesNo(const std::string& question) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& caption,
                                                          const std::string& filter) override;
    std::optional<std::filesystem::path> chooseFileToSave(const std::string& caption,
                                                          const std::string& filter) override;
    void progress(long long current, long long maximum) override;
    bool keepResponsiveAndCheckCancel() override;

  private:
    common::Answer answer_;
    std::ostream& messages_;
    std::ostream& notices_;
    std::vector<std::pair<std::string, std::string>> hints_;
    std::vector<std::string> noticeTexts_;
};

}  // namespace vellumark::cli
