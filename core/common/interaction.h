#pragma once
// Everything core needs to ask of, or tell, a person goes through this interface.
// The GUI answers with dialogs, the CLI with flags and stderr, tests with scripted answers.
// All texts are UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::common {

enum class Answer { kYes, kNo, kCancel };

class Interaction {
  public:
    virtual ~Interaction() = default;

    // A modal message box (the system's shared message routine).
    virtual void showMessage(const std::string& text) = 0;
    // The non-modal notice window used while a batch run goes on.
    virtual void showNotice(const std::string& text) = 0;
    // Takes the notice window away again; a front end without one has nothing to do.
    virtual void closeNotice() {}
    virtual Answer askYesNoCancel(const std::string& question) = 0;
    virtual bool askYesNo(const std::string& question) = 0;
    // `filter` in the "Description (*.ext *.ext2)" form; nullopt when the person cancels.
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const std::string& caption,
                                                                  const std::string& filter) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToSave(const std::string& caption,
                                                                  const std::string& filter) = 0;
    // The same choices starting in `folder`; a front end without folders ignores it.
    virtual std::optional<std::filesystem::path> chooseFileToOpenIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) {
        (void)folder;
        return chooseFileToOpen(caption, filter);
    }
    virtual std::optional<std::filesystem::path> chooseFileToSaveIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) {
        (void)folder;
        return chooseFileToSave(caption, filter);
    }
    // The name of an output whose caller asks its own question when the file exists, so the
    // choice must not ask one first; `proposedName` (a file name, may be empty) is offered.
    virtual std::optional<std::filesystem::path> chooseOutputFile(const std::string& caption,
                                                                  const std::string& filter,
                                                                  const std::string& proposedName) {
        (void)proposedName;
        return chooseFileToSave(caption, filter);
    }
    // A modal message box even while showMessage goes to the notice window.
    virtual void showMessageBox(const std::string& text) { showMessage(text); }
    // Progress of a long loop; `maximum` 0 hides it.
    virtual void progress(long long current, long long maximum) = 0;
    // Lets pending user events run inside long loops; true when the person asked to stop.
    virtual bool keepResponsiveAndCheckCancel() = 0;
};

// Tells nobody anything and answers every question "no": Cancel, no file, no stop. The
// server and test doubles derive from it and override only what they record or answer.
class SilentInteraction : public Interaction {
  public:
    void showMessage(const std::string&) override {}
    void showNotice(const std::string&) override {}
    Answer askYesNoCancel(const std::string&) override { return Answer::kCancel; }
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
};

// Passes every call on to another interaction. A window that runs a long job derives from it
// and takes over what it shows itself: its progress bar, its own stop button.
class ForwardingInteraction : public Interaction {
  public:
    explicit ForwardingInteraction(Interaction& inner) : inner_(inner) {}

    void showMessage(const std::string& text) override { inner_.showMessage(text); }
    void showNotice(const std::string& text) override { inner_.showNotice(text); }
    void closeNotice() override { inner_.closeNotice(); }
    Answer askYesNoCancel(const std::string& question) override {
        return inner_.askYesNoCancel(question);
    }
    bool askYesNo(const std::string& question) override { return inner_.askYesNo(question); }
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& caption,
                                                          const std::string& filter) override {
        return inner_.chooseFileToOpen(caption, filter);
    }
    std::optional<std::filesystem::path> chooseFileToSave(const std::string& caption,
                                                          const std::string& filter) override {
        return inner_.chooseFileToSave(caption, filter);
    }
    std::optional<std::filesystem::path> chooseFileToOpenIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) override {
        return inner_.chooseFileToOpenIn(caption, filter, folder);
    }
    std::optional<std::filesystem::path> chooseFileToSaveIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) override {
        return inner_.chooseFileToSaveIn(caption, filter, folder);
    }
    std::optional<std::filesystem::path> chooseOutputFile(
        const std::string& caption, const std::string& filter,
        const std::string& proposedName) override {
        return inner_.chooseOutputFile(caption, filter, proposedName);
    }
    void showMessageBox(const std::string& text) override { inner_.showMessageBox(text); }
    void progress(long long current, long long maximum) override {
        inner_.progress(current, maximum);
    }
    bool keepResponsiveAndCheckCancel() override { return inner_.keepResponsiveAndCheckCancel(); }

  protected:
    Interaction& inner() const { return inner_; }

  private:
    Interaction& inner_;
};

}  // namespace vellumark::common
