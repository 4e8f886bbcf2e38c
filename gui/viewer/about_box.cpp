/*
 * Formats the release strings from the version constants and builds the about dialog with them.
 * releaseLine is shared by the dialog and by releaseTitle, so both show the same version and date.
 */
#include "gui/viewer/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/common/version.h"

namespace vellumark::gui {
namespace {

// The length is passed explicitly, so the view needs no terminating null.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString releaseLine() {
    return QStringLiteral("Viewer V%1 - %2")
        .arg(fromView(common::kVersion), fromView(common::kReleaseDate));
}

QString releaseTitle() {
    return fromView(common::kProductName) + QStringLiteral(" - ") + releaseLine();
}

TSobreForm::TSobreForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vellumark"));
    auto* layout = new QVBoxLayout(this);
    auto* product =
        new QLabel(QStringLiteral("Vellumark - ERM (Enterprise Report Management)"), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    layout->addWidget(product);
    layout->addWidget(new QLabel(releaseLine(), this));
    layout->addWidget(
        new QLabel(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace vellumark::gui
