#pragma once
// The viewer's way of talking to a person: Qt dialogs. Tests derive from it and answer
// every modal question themselves, so no dialog ever blocks a test.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/common/interaction.h"

class QDialog;
class QPrinter;
class QWidget;

namespace vellumark::gui {

class TAvisoP;

class QtInteraction : public common::Interaction {
  public:
    // `parent` (may be null) owns the dialogs while they are shown.
    explicit QtInteraction(QWidget* parent = nullptr) : parent_(parent) {}
    ~QtInteraction() override;
    void setParent(QWidget* parent) { parent_ = parent; }

    // A box, or a notice while notice mode is on.
    void showMessage(const std::string& text) override;
    void showMessageBox(const std::string& text) override;
    // Notices go to the notice window, made on first use and owned by the parent.
    void showNotice(const std::string& text) override;
    void closeNotice() override;
    common::Answer askYesNoCancel(const std::string& question) override;
    bool askYesNo(const std::string& question) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& caption,
                                                          const std::string& filter) override;
    std::optional<std::filesystem::path> chooseFileToSave(const std::string& caption,
                                                          const std::string& filter) override;
    // A save dialog that proposes `proposedName` and leaves the question about a file that
    // exists to the caller. It runs through chooseFileToSave, so whoever answers that answers
    // this too.
    std::optional<std::filesystem::path> chooseOutputFile(const std::string& caption,
                                                          const std::string& filter,
                                                          const std::string& proposedName) override;
    std::optional<std::filesystem::path> chooseFileToOpenIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) override;
    std::optional<std::filesystem::path> chooseFileToSaveIn(
        const std::string& caption, const std::string& filter,
        const std::filesystem::path& folder) override;
    void progress(long long current, long long maximum) override;
    bool keepResponsiveAndCheckCancel() override;

    // Several files, in the order the person chose them; empty when cancelled.
    virtual QStringList chooseFilesToOpen(const QString& filter, const QString& directory);
    virtual std::optional<QFont> chooseFont(const QFont& initial);
    virtual std::optional<QColor> chooseColour(const QColor& initial);
    // Opens a help page or a file with the desktop's viewer; false when nothing could.
    virtual bool openWithDesktop(const QString& path);
    virtual void runModal(QDialog& dialog);
    // The printer choice before a print and the printer set-up; both change `printer` and
    // are false when the person cancels.
    virtual bool choosePrinter(QPrinter& printer);
    virtual bool setUpPrinter(QPrinter& printer);

    // While a run over many reports goes on, messages must not stop it: whoever runs it holds
    // a NoticeRoute, and until the last one is gone messages go to the notice window instead
    // of a box.
    class NoticeRoute {
      public:
        explicit NoticeRoute(QtInteraction& interaction) : interaction_(interaction) {
            ++interaction_.noticeRoutes_;
        }
        ~NoticeRoute() { --interaction_.noticeRoutes_; }
        NoticeRoute(const NoticeRoute&) = delete;
        NoticeRoute& operator=(const NoticeRoute&) = delete;

      private:
        QtInteraction& interaction_;
    };

  protected:
    QWidget* parent() const { return parent_; }

  private:
    enum class FileChoice { kOpen, kOpenMany, kSave };
    // Every file dialog of the viewer: Qt's own dialog (so it speaks the program's language and
    // matches names whatever their case), started in the folder last used for the filter's kind
    // of file, else in `folder`; the folder of the choice is kept for the next time.
    QStringList runFileDialog(FileChoice choice, const QString& caption, const QString& filter,
                              const std::filesystem::path& folder);
    std::optional<std::filesystem::path> chooseOne(FileChoice choice, const std::string& caption,
                                                   const std::string& filter,
                                                   const std::filesystem::path& folder);

    QWidget* parent_;
    // Set while chooseOutputFile runs: the name its save dialog proposes.
    std::optional<QString> outputName_;
    QPointer<TAvisoP> notice_;
    int noticeRoutes_ = 0;
};

}  // namespace vellumark::gui
