// The favourites management window "Упорядочить избранное": adds and removes
// favourite channels of the current server and holds the auto-join switch
// ("Автозаход при подключении"), stored in Config.ini, section "IrcFavorite",
// key "AutoJoin". Created at start (fifth window) and destroyed at exit. Its
// controls are private; tests find them by object name.
#pragma once

#include "platform/DataFolder.h"
#include "tools/Favorites.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;

class FavoritesDialog : public QDialog {
    Q_OBJECT
public:
    // joining (null in tests that join nothing) is the main window's side for
    // joining and red lines; mainWindow is the parent the window centres on.
    explicit FavoritesDialog(const brevlan::DataFolder& folder,
                             const brevlan::FavoriteJoining* joining = nullptr,
                             QWidget* mainWindow = nullptr);
    // Stores "IrcFavorite"/"AutoJoin".
    ~FavoritesDialog() override;

    // The server whose favourites the window manages: the current text of the
    // main window's server field, handed in whenever it changes.
    QString server() const { return m_server; }
    void setServer(const QString& server);

    // Auto-join for the current server (see brevlan::autoJoin). pageCount is
    // the main window's number of pages.
    void autoJoin(int pageCount);

    void addFavorite();
    void deleteFavorite();
    // Clears the edit and the list and loads the list from the server's file.
    void reloadList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList listLines() const;
    void saveList();

    brevlan::DataFolder m_folder;
    std::optional<brevlan::FavoriteJoining> m_joining;
    QString m_server;
    QLineEdit* m_addEdit = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_autoJoin = nullptr;
};
