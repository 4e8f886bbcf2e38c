/*
 * Answers the viewer's questions to a person with Qt dialogs parented to parent_. Messages go to a
 * modal box, or to a notice window made on first use while any NoticeRoute is alive. Every file
 * choice ends in runFileDialog, which reads and updates the per-kind folder memory kept in the
 * user config directory. chooseOutputFile sets outputName_ for the span of one save dialog to
 * change how that dialog behaves.
 */
#include "gui/viewer/qt_interaction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QUrl>

#include "core/common/paths.h"
#include "gui/catalog/aviso_p.h"
#include "gui/viewer/dialog_folders.h"

namespace vellumark::gui {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The printer, its paper and its own properties. The pages are the print dialog's choice, not
// the printer's.
bool runPrinterDialog(QPrinter& printer, const QString& title, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    // Only printer and paper can be changed: the page range, current-page and selection options
    // are turned off.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// QPointer becomes null once the notice is deleted elsewhere, so this destructor never deletes it
// a second time.
QtInteraction::~QtInteraction() {
    // A notice made before any window could own it is this object's to remove.
    if (!notice_.isNull() && notice_->parent() == nullptr) delete notice_.data();
}

void QtInteraction::showMessage(const std::string& text) {
    // noticeRoutes_ counts live NoticeRoute objects; any positive count sends messages to the
    // notice window instead of a box.
    if (noticeRoutes_ > 0) {
        showNotice(text);
        return;
    }
    showMessageBox(text);
}

void QtInteraction::showMessageBox(const std::string& text) {
    QMessageBox::information(parent_, QApplication::applicationDisplayName(), fromUtf8(text));
}

void QtInteraction::showNotice(const std::string& text) {
    // A notice destroyed by its parent nulls the QPointer, and the next call makes a new one under
    // the current parent_.
    if (notice_.isNull()) notice_ = new TAvisoP(parent_);
    notice_->showText(fromUtf8(text));
}

void QtInteraction::closeNotice() {
    if (!notice_.isNull()) notice_->close();
}

common::Answer QtInteraction::askYesNoCancel(const std::string& question) {
    switch (QMessageBox::question(parent_, QApplication::applicationDisplayName(),
                                  fromUtf8(question),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return common::Answer::kYes;
        case QMessageBox::No:
            return common::Answer::kNo;
        // Any result other than Yes or No, Cancel included, counts as cancel.
        default:
            return common::Answer::kCancel;
    }
}

bool QtInteraction::askYesNo(const std::string& question) {
    return QMessageBox::question(parent_, QApplication::applicationDisplayName(),
                                 fromUtf8(question)) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToOpen(const std::string& caption,
                                                                     const std::string& filter) {
    return chooseOne(FileChoice::kOpen, caption, filter, {});
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToSave(const std::string& caption,
                                                                     const std::string& filter) {
    return chooseOne(FileChoice::kSave, caption, filter, {});
}

std::optional<std::filesystem::path> QtInteraction::chooseOutputFile(
    const std::string& caption, const std::string& filter, const std::string& proposedName) {
    // The proposal lasts for this one dialog only; the reset makes later save dialogs ask about
    // overwriting again.
    outputName_ = fromUtf8(proposedName);
    std::optional<std::filesystem::path> chosen = chooseFileToSave(caption, filter);
    outputName_.reset();
    return chosen;
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToOpenIn(
    const std::string& caption, const std::string& filter, const std::filesystem::path& folder) {
    return chooseOne(FileChoice::kOpen, caption, filter, folder);
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToSaveIn(
    const std::string& caption, const std::string& filter, const std::filesystem::path& folder) {
    return chooseOne(FileChoice::kSave, caption, filter, folder);
}

QStringList QtInteraction::chooseFilesToOpen(const QString& filter, const QString& directory) {
    return runFileDialog(FileChoice::kOpenMany, {}, filter, directory.toStdString());
}

std::optional<std::filesystem::path> QtInteraction::chooseOne(FileChoice choice,
                                                              const std::string& caption,
                                                              const std::string& filter,
                                                              const std::filesystem::path& folder) {
    const QStringList chosen = runFileDialog(choice, fromUtf8(caption), fromUtf8(filter), folder);
    // A cancelled dialog gives an empty list, which becomes nullopt; otherwise only the first
    // selected file is returned.
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.front().toStdString());
}

QStringList QtInteraction::runFileDialog(FileChoice choice, const QString& caption,
                                         const QString& filter,
                                         const std::filesystem::path& folder) {
    // One file in the user config directory keeps a start folder for each kind that fileKind
    // derives from the filter.
    const std::filesystem::path memory = common::userConfigDirectory() / kDialogFoldersFile;
    const std::string kind = fileKind(filter.toStdString());
    std::filesystem::path start = rememberedFolder(memory, kind);
    // An empty remembered folder means nothing is stored for this kind, so the caller's folder is
    // used instead.
    if (start.empty()) start = folder;
    QFileDialog dialog(parent_, caption, QString::fromStdString(start.string()), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(true);
    if (choice == FileChoice::kOpenMany) dialog.setFileMode(QFileDialog::ExistingFiles);
    if (choice == FileChoice::kOpen) dialog.setFileMode(QFileDialog::ExistingFile);
    if (choice == FileChoice::kSave) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // If outputName_ is set but empty, the overwrite question is still suppressed but no name
        // is preselected.
        if (outputName_) {
            // The caller's own question follows; a second one before it would only confuse.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            if (!outputName_->isEmpty()) dialog.selectFile(*outputName_);
        }
    }
    // A rejected dialog, or an accepted one with nothing selected, returns an empty list and
    // leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QStringList chosen = dialog.selectedFiles();
    // With several files chosen, the first one's folder becomes the start folder for this kind
    // next time.
    rememberFolder(memory, kind, std::filesystem::path(chosen.front().toStdString()).parent_path());
    return chosen;
}

void QtInteraction::progress(long long, long long) {}

bool QtInteraction::keepResponsiveAndCheckCancel() {
    // Lets pending events such as repaints run during long work; returning false means the work is
    // never cancelled from here.
    QCoreApplication::processEvents();
    return false;
}

std::optional<QFont> QtInteraction::chooseFont(const QFont& initial) {
    bool ok = false;
    // ok stays false when the person cancels, and the returned font is then dropped.
    QFont font = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QColor> QtInteraction::chooseColour(const QColor& initial) {
    QColor colour = QColorDialog::getColor(initial, parent_);
    // QColorDialog returns an invalid colour on cancel, which becomes nullopt.
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

bool QtInteraction::openWithDesktop(const QString& path) {
    // The local path becomes a file URL, so the desktop opens it with whatever it associates with
    // that file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtInteraction::runModal(QDialog& dialog) {
    dialog.exec();
}

bool QtInteraction::choosePrinter(QPrinter& printer) {
    return runPrinterDialog(printer, {}, parent_);
}

bool QtInteraction::setUpPrinter(QPrinter& printer) {
    // This differs from choosePrinter only in the window title.
    return runPrinterDialog(printer, QStringLiteral("Configurar Impressora"), parent_);
}

}  // namespace vellumark::gui
