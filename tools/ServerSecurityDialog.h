// The window "Сервер: безопасность": the options of one server beyond the
// general settings. It edits a copy; options() gives the edited value once the
// window is accepted with "OK".
//
//   TLS        "Защищённое соединение (TLS)" and its port (6697 suggested
//              when it is switched on)
//   SASL       "Вход через SASL": none, PLAIN (the account, or the nick, with
//              the password of the main window) or EXTERNAL (the client
//              certificate file)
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

    QLabel* IrcServer_Host_Label;
    QCheckBox* IrcServer_TLS_CheckBox;
    QSpinBox* IrcServer_TLS_Port_SpinEdit;
    QComboBox* IrcServer_SASL_ComboBox;
    QLineEdit* IrcServer_SASL_Account_Edit;
    QLineEdit* IrcServer_Client_Certificate_Edit;
    QToolButton* IrcServer_Client_Certificate_Button;
    QComboBox* IrcServer_Encoding_ComboBox;
    QListWidget* IrcServer_Trusted_ListBox;
    QPushButton* IrcServer_Trusted_Delete_Button;
    QLabel* IrcServer_STS_Label;
    QPushButton* IrcServer_STS_Forget_Button;

private:
    void showSts();
    void enableFields();

    brevlan::ServerOptions m_options;
};
