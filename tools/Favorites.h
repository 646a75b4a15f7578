// Favourite channels per server: the file IRC/Favorite/<server>.fav (one
// channel name per line, windows-1251, CR LF), the main window's favourites
// menu and the automatic join after connecting. The favourites exist only in
// their files; the menu and the management window are rebuilt from the file
// each time they are shown.
#pragma once

#include "platform/DataFolder.h"

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace brevlan {

class ChannelJoiner;
class ConnectionState;
class PageWriter;

// What joining favourites asks of the main window: whether it is connected,
// the engine's join, and the active page for a red line on failure.
struct FavoriteJoining {
    const ConnectionState& connection;
    ChannelJoiner& joiner;
    PageWriter& pages;
};

// The lines of the server's favourites file in file order; no file (or a
// server name that cannot name a file) gives no lines. ok, when given, tells
// whether a file was there and could be read.
QStringList loadFavorites(const DataFolder& folder, const QString& server, bool* ok = nullptr);

// Creates IRC/Favorite and replaces the server's file with lines. False when
// the file could not be written.
bool saveFavorites(const DataFolder& folder, const QString& server, const QStringList& lines);

// Creates IRC/Favorite and the file if needed, and appends channel as a line.
bool appendFavorite(const DataFolder& folder, const QString& server, const QString& channel);

// Sorted ignoring letter case by the locale-aware comparison (Latin letters
// before Cyrillic ones, as Windows sorts), as the menu and the management
// window show them.
QStringList sortedFavorites(QStringList channels);
// The comparison behind sortedFavorites: negative, 0 or positive.
int compareFavorites(const QString& a, const QString& b);

// The favourites menu (Irc_Favorite_PopupMenu): its first three items are
// fixed ("Добавить в избранное", "Упорядочить избранное" and a separator);
// rebuildFavoriteMenu removes every item after them, from the last one
// backwards, and appends one item per favourite of server, sorted, with the
// channel name as its text (no automatic accelerator). Clicking such an item
// joins the channel through joining (joinFavorite); without it (tests) the
// items do nothing.
void rebuildFavoriteMenu(QMenu* menu, const DataFolder& folder, const QString& server,
                         const FavoriteJoining* joining);

// The channel names of the menu's favourite items, in menu order.
QStringList favoriteMenuChannels(const QMenu* menu);

// A favourites file that could not be written: a message box naming the
// file over parent (it does not wait). Nothing when parent is null.
void showFavoritesWriteError(QWidget* parent, const DataFolder& folder, const QString& server);

// "Добавить в избранное": appends the active page's caption to the file of
// the connection's host, unless it equals (ignoring case) the text of any
// menu item, or is not a channel (does not begin with "#"). True when added;
// a file that cannot be written is reported over the menu's window.
bool addToFavorites(const QMenu* menu, const DataFolder& folder, const QString& activeCaption,
                    const QString& host);

// A favourite's menu item: when connected, joins channel; a failure is shown
// on the active page as a red line with the error's message.
void joinFavorite(const FavoriteJoining& joining, const QString& channel);

// After the server has confirmed the registration: when enabled (the
// "Автозаход при подключении" box) and the main window has exactly two pages,
// joins every favourite of server in file order. A server without a
// favourites file has no favourites: nothing is joined and nothing shown. A
// file that cannot be read, or a join that fails, stops and shows a red line
// with the error's message on the active page.
void autoJoin(const FavoriteJoining& joining, const DataFolder& folder, const QString& server,
              bool enabled, int pageCount);

} // namespace brevlan
