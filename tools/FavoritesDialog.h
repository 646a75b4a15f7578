// The favourites management window "Упорядочить избранное": adds and removes
// favourite channels of the current server and holds the auto-join switch
// ("Автозаход при подключении"), stored in Config.ini, section "IrcFavorite",
// key "AutoJoin". Created at start (fifth window) and destroyed at exit.
#pragma once

#include "platform/DataFolder.h"

#include <QDialog>

class ChatHost;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class FavoritesDialog : public QDialog {
    Q_OBJECT
public:
    // mainWindow holds the server combo box `Irc_Server_Address_ComboBox`
    // whose current text names the server (found by its object name when
    // needed); host is the main window's side for joining and red lines.
    explicit FavoritesDialog(const brevlan::DataFolder& folder, ChatHost* host = nullptr,
                             QWidget* mainWindow = nullptr);
    // Stores "IrcFavorite"/"AutoJoin".
    ~FavoritesDialog() override;

    // The current text of the main window's server combo box.
    QString server() const;

    // Auto-join for the current server (see brevlan::autoJoin), reading the
    // check box now. pageCount is the main window's number of pages.
    void autoJoin(int pageCount);

    void IrcFavorite_Add_ButtonClick();
    void IrcFavorite_Del_ButtonClick();
    // Clears the edit and the list and loads the list from the server's file.
    void reloadList();

    QGroupBox* IrcFavorite_GroupBox;
    QLineEdit* IrcFavorite_Add_Edit;
    QPushButton* IrcFavorite_Add_Button;
    QListWidget* IrcFavorite_ListBox;
    QCheckBox* IrcFavorite_CheckBox;
    QPushButton* IrcFavorite_Del_Button;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList listLines() const;
    void saveList();

    brevlan::DataFolder m_folder;
    ChatHost* m_host;
    QWidget* m_mainWindow;
};
