#include "gui/viewer/qt_interaction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QUrl>

#include "gui/catalog/aviso_p.h"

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
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

QtInteraction::~QtInteraction() {
    // A notice made before any window could own it is this object's to remove.
    if (!notice_.isNull() && notice_->parent() == nullptr) delete notice_.data();
}

void QtInteraction::showMessage(const std::string& text) {
    if (noticeMode_) {
        showNotice(text);
        return;
    }
    showMessageBox(text);
}

void QtInteraction::showMessageBox(const std::string& text) {
    QMessageBox::information(parent_, QApplication::applicationDisplayName(), fromUtf8(text));
}

void QtInteraction::showNotice(const std::string& text) {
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
    QString file = QFileDialog::getOpenFileName(parent_, fromUtf8(caption), {}, fromUtf8(filter));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToSave(const std::string& caption,
                                                                     const std::string& filter) {
    return runSaveDialog(caption, filter, {});
}

std::optional<std::filesystem::path> QtInteraction::chooseOutputFile(
    const std::string& caption, const std::string& filter, const std::string& proposedName) {
    outputName_ = fromUtf8(proposedName);
    std::optional<std::filesystem::path> chosen = chooseFileToSave(caption, filter);
    outputName_.reset();
    return chosen;
}

std::optional<std::filesystem::path> QtInteraction::runSaveDialog(
    const std::string& caption, const std::string& filter, const std::filesystem::path& folder) {
    QFileDialog dialog(parent_, fromUtf8(caption), QString::fromStdString(folder.string()),
                       fromUtf8(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (outputName_) {
        // The caller's own question follows; a second one before it would only confuse.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!outputName_->isEmpty()) dialog.selectFile(*outputName_);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToOpenIn(
    const std::string& caption, const std::string& filter, const std::filesystem::path& folder) {
    QString file = QFileDialog::getOpenFileName(
        parent_, fromUtf8(caption), QString::fromStdString(folder.string()), fromUtf8(filter));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> QtInteraction::chooseFileToSaveIn(
    const std::string& caption, const std::string& filter, const std::filesystem::path& folder) {
    return runSaveDialog(caption, filter, folder);
}

void QtInteraction::progress(long long, long long) {}

bool QtInteraction::keepResponsiveAndCheckCancel() {
    QCoreApplication::processEvents();
    return false;
}

QStringList QtInteraction::chooseFilesToOpen(const QString& filter, const QString& directory) {
    QFileDialog dialog(parent_, {}, directory, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

std::optional<QFont> QtInteraction::chooseFont(const QFont& initial) {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QColor> QtInteraction::chooseColour(const QColor& initial) {
    QColor colour = QColorDialog::getColor(initial, parent_);
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

bool QtInteraction::openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtInteraction::runModal(QDialog& dialog) {
    dialog.exec();
}

bool QtInteraction::choosePrinter(QPrinter& printer) {
    return runPrinterDialog(printer, {}, parent_);
}

bool QtInteraction::setUpPrinter(QPrinter& printer) {
    return runPrinterDialog(printer, QStringLiteral("Configurar Impressora"), parent_);
}

}  // namespace vellumark::gui
