#pragma once
// The command line's answer to everything core asks of a person: messages go to stderr,
// notices to std::clog (which main silences unless the run is --verbose), questions get the
// answer fixed for the run, file choices are declined, no progress shown.
#include <iosfwd>

#include "core/common/interaction.h"

namespace vellumark::cli {

class CliInteraction : public common::Interaction {
  public:
    explicit CliInteraction(common::Answer answer = common::Answer::kNo);
    // For tests of commands: messages and notices go to `messages` instead.
    CliInteraction(common::Answer answer, std::ostream& messages);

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
};

}  // namespace vellumark::cli
