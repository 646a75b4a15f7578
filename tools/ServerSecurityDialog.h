// The window "Сервер: безопасность": the options of one server beyond the
// general settings. It edits a copy; options() gives the edited value once the
// window is accepted with "OK".
//
//   TLS        "Защищённое соединение (TLS)" and its port (6697 suggested
//              when it is switched on)
//   SASL       "Вход через SASL": none, PLAIN (the account, or the nick, with
//              the password of the main window) or EXTERNAL (the client
//              certificate file)
//   Bouncer    "Вход через баунсер (ZNC)": user, network and password; with a
//              user the server password sent is "user/network:password" and
//              SASL PLAIN logs in as "user/network" with that password
//   Encoding   "Кодировка сервера": windows-1251, UTF-8, только windows-1251
//   Trusted    the fingerprints of certificates trusted after a failed check,
//              each removable
//   STS        the server's policy, if any, which can be forgotten
#pragma once

#include "engine/ServerOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

class ServerSecurityDialog : public QDialog {
    Q_OBJECT
public:
    ServerSecurityDialog(const QString& host, const brevlan::ServerOptions& options,
                         QWidget* parent = nullptr);

    // The value as edited.
    brevlan::ServerOptions options() const;

private:
    void showSts();
    void enableFields();

    brevlan::ServerOptions m_options;
    QLabel* m_hostLabel;
    QCheckBox* m_tlsCheck;
    QSpinBox* m_tlsPortSpin;
    QComboBox* m_saslCombo;
    QLineEdit* m_saslAccountEdit;
    QLineEdit* m_clientCertificateEdit;
    QToolButton* m_clientCertificateButton;
    QLineEdit* m_bouncerUserEdit;
    QLineEdit* m_bouncerNetworkEdit;
    QLineEdit* m_bouncerPasswordEdit;
    QComboBox* m_encodingCombo;
    QListWidget* m_trustedList;
    QPushButton* m_trustedDeleteButton;
    QLabel* m_stsLabel;
    QPushButton* m_stsForgetButton;
};
