#pragma once
// A window's own progress bar and stop request in front of the front end's interaction: long
// runs started from a window show their progress there and stop when the window asks.
#include <QProgressBar>

#include "core/common/interaction.h"

namespace vellumark::gui {

class DialogInteraction : public common::Interaction {
  public:
    // `cancel` is read after the pending events ran, so a button pressed meanwhile counts.
    DialogInteraction(common::Interaction& inner, QProgressBar& bar, const bool& cancel)
        : inner_(inner), bar_(bar), cancel_(cancel) {}

    void showMessage(const std::string& text) override { inner_.showMessage(text); }
    void showNotice(const std::string& text) override { inner_.showNotice(text); }
    void closeNotice() override { inner_.closeNotice(); }
    common::Answer askYesNoCancel(const std::string& q) override {
        return inner_.askYesNoCancel(q);
    }
    bool askYesNo(const std::string& q) override { return inner_.askYesNo(q); }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& c,
                                                          const std::string& f) override {
        return inner_.chooseFileToOpen(c, f);
    }
    std::optional<std::filesystem::path> chooseFileToSave(const std::string& c,
                                                          const std::string& f) override {
        return inner_.chooseFileToSave(c, f);
    }
    void progress(long long current, long long maximum) override;
    bool keepResponsiveAndCheckCancel() override;

  private:
    common::Interaction& inner_;
    QProgressBar& bar_;
    const bool& cancel_;
};

}  // namespace vellumark::gui
