#pragma once
// "LogIn Remoto": the server's description address, the user and the password of the remote
// archive. Its fields keep their values for the whole run: every service call sends them.
#include <QDialog>
#include <string>

#include "core/remote/remote_assistant.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vellumark::gui {

class TLogInRemotoForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLogInRemotoForm(QWidget* parent = nullptr);

    // What the dialog shows: `configured` comes from URLREMOTE.DAT. The address becomes the
    // combo's only item; the credentials line, when given, fills user and password, otherwise
    // the user is the logon name in upper case and the password is emptied.
    void setConfigured(remote::RemoteAddress configured) { configured_ = std::move(configured); }
    // Fills the fields as showing the dialog does, without showing it.
    void fillFields();

    // What the fields hold: the server's description address, the user and the password.
    std::string address() const;
    std::string user() const;
    std::string password() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    remote::RemoteAddress configured_;
    QComboBox* url_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace vellumark::gui
