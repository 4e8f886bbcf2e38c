/*
 * Holds the server address, user and password that the remote assistant reads. fillFields loads
 * them from the configured RemoteAddress, both when the dialog is shown and when the assistant
 * calls it without showing it. The accessors read the widgets back, so they return whatever was
 * filled or typed last. An event filter on the user field turns Enter and the arrow keys into
 * focus moves.
 */
#include "gui/remote/log_in_remoto_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/user_name.h"

namespace vellumark::gui {

TLogInRemotoForm::TLogInRemotoForm(QWidget* parent)
    : QDialog(parent),
      url_(new QComboBox(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("Ok"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancelar"), this)) {
    setWindowTitle(QStringLiteral("LogIn Remoto"));
    setModal(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    url_->setObjectName(QStringLiteral("URLEdit"));
    user_->setObjectName(QStringLiteral("UsuEdit"));
    password_->setObjectName(QStringLiteral("PassEdit"));
    ok_->setObjectName(QStringLiteral("OkButton"));
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // Editable so another address can be typed; address() reads the edit text, not the stored
    // item.
    url_->setEditable(true);
    url_->setMinimumWidth(420);
    password_->setEchoMode(QLineEdit::Password);
    // Ok is the default button, so Enter in the password field accepts the dialog.
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel(QStringLiteral("Servidor : "), this), url_);
    fields->addRow(new QLabel(QStringLiteral("Usuário : "), this), user_);
    fields->addRow(new QLabel(QStringLiteral("Senha : "), this), password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("VELLUMARK REMOTO - Acesso ao servidor"), this));
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user field is filtered; Enter elsewhere reaches the default Ok button.
    user_->installEventFilter(this);
}

void TLogInRemotoForm::fillFields() {
    // Cleared first so repeated fills leave the configured address as the combo's only item.
    url_->clear();
    const QString address = QString::fromStdString(configured_.url);
    url_->addItem(address);
    url_->setEditText(address);
    // If either credential is configured, both fields take configured values and a missing one
    // becomes empty; for example, a user with no password empties the password.
    if (configured_.user || configured_.password) {
        user_->setText(QString::fromStdString(configured_.user.value_or("")));
        password_->setText(QString::fromStdString(configured_.password.value_or("")));
        return;
    }
    // With no configured credentials the user is the current user code, or empty when there is
    // none.
    auto logon = common::currentUserCode();
    user_->setText(logon ? QString::fromStdString(*logon) : QString());
    password_->clear();
}

std::string TLogInRemotoForm::address() const {
    return url_->currentText().toStdString();
}

std::string TLogInRemotoForm::user() const {
    return user_->text().toStdString();
}

std::string TLogInRemotoForm::password() const {
    return password_->text().toStdString();
}

void TLogInRemotoForm::showEvent(QShowEvent* event) {
    // Showing always refills, so anything typed before the dialog is shown is replaced by the
    // configured values.
    fillFields();
    if (QWidget* owner = parentWidget()) {
        // Centred on the owner's geometry.
        move(owner->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool TLogInRemotoForm::eventFilter(QObject* watched, QEvent* event) {
    // In the user field Enter and the arrows walk the fields instead of closing the dialog.
    if (watched == user_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                focusNextChild();
                // Returning true consumes the key, so Enter never reaches the dialog and the
                // default Ok button is not pressed from the user field.
                return true;
            case Qt::Key_Up:
                focusPreviousChild();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vellumark::gui
