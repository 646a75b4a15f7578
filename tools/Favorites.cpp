/*
 * Stores favourite channels in one text file per server, shows them in a menu and joins them on a
 * click or automatically. The file is the lasting copy; the menu is a sorted view that
 * rebuildFavoriteMenu() makes from it. addToFavorites() looks for duplicates in the menu but
 * writes only to the file, so the menu must be rebuilt before it shows the new channel or counts
 * it as a duplicate. Join errors end up as lines on the active page.
 */
#include "tools/Favorites.h"

#include "platform/QtText.h"
#include "view/ChannelJoiner.h"
#include "view/ConnectionState.h"
#include "view/Formatting.h"
#include "view/PageWriter.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>
#include <exception>

namespace brevlan {

namespace {

// The fixed items at the top of the favourites menu.
constexpr int FixedMenuItems = 3;

QString errorLine(const QString& message) {
    return QString(IrcColorCode) + u'4' + message;
}

} // namespace

QStringList loadFavorites(const DataFolder& folder, const QString& server, bool* ok) {
    return loadTextLines(folder.favoriteFile(server), ok);
}

bool saveFavorites(const DataFolder& folder, const QString& server, const QStringList& lines) {
    const QString file = folder.favoriteFile(server);
    folder.makeFoldersFor(file);
    return saveTextLines(file, lines);
}

// Adds the line without looking for duplicates; addToFavorites() does that beforehand.
bool appendFavorite(const DataFolder& folder, const QString& server, const QString& channel) {
    const QString file = folder.favoriteFile(server);
    folder.makeFoldersFor(file);
    return appendTextLine(file, channel);
}

int compareFavorites(const QString& a, const QString& b) {
    // The common collation orders Latin before Cyrillic, as Windows sorts
    // Russian text; the Russian tailoring would put Cyrillic first.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int byLocale = collator.compare(a, b);
    if (byLocale != 0)
        return byLocale;
    // The collator can call different strings equal; this gives them a fixed order. Names that
    // upperCase() makes identical still compare as 0.
    return QString::compare(upperCase(a), upperCase(b));
}

QStringList sortedFavorites(QStringList channels) {
    // Stable, so names that compare as 0 keep their order from the file.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const QString& a, const QString& b) { return compareFavorites(a, b) < 0; });
    return channels;
}

void rebuildFavoriteMenu(QMenu* menu, const DataFolder& folder, const QString& server,
                         const FavoriteJoining* joining) {
    QList<QAction*> items = menu->actions();
    // With five actions, indexes 4 and 3 go and the fixed 0 to 2 stay. Deletion is deferred
    // because the rebuild may run from a signal of one of these items.
    for (qsizetype i = items.size() - 1; i >= FixedMenuItems; --i) {
        menu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    for (const QString& channel : sortedFavorites(loadFavorites(folder, server))) {
        if (channel.isEmpty())
            continue;
        // "&" in a channel name is shown as it stands, not as an accelerator.
        QString text = channel;
        text.replace(u'&', QStringLiteral("&&"));
        QAction* item = menu->addAction(text);
        // The data keeps the real name: "#r&d" has the text "#r&&d", so readers of the menu must
        // use the data, not the text.
        item->setData(channel);
        // The struct is copied into the handler, so the pointer need only be valid during this
        // call, but anything it refers to must outlive the item. Without joining, a click does
        // nothing.
        if (joining)
            QObject::connect(item, &QAction::triggered, menu,
                             [joining = *joining, channel] { joinFavorite(joining, channel); });
    }
}

QStringList favoriteMenuChannels(const QMenu* menu) {
    QStringList channels;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = FixedMenuItems; i < items.size(); ++i)
        channels.append(items[i]->data().toString());
    return channels;
}

void showFavoritesWriteError(QWidget* parent, const DataFolder& folder, const QString& server) {
    if (!parent)
        return;
    // An empty path means there is no file to name, so the message names the server instead.
    const QString file = folder.favoriteFile(server);
    auto* box = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        QStringLiteral("Не удалось записать файл избранного ") +
            (file.isEmpty() ? QStringLiteral("для сервера \"%1\"").arg(server) : file),
        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("IrcFavorite_MessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}

bool addToFavorites(const QMenu* menu, const DataFolder& folder, const QString& activeCaption,
                    const QString& host) {
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Fixed items are compared by caption without the accelerator mark, so "&Add" counts as
        // "Add". Favourites are compared by their data, where "&" belongs to the name.
        QString caption = i < FixedMenuItems ? items[i]->text() : items[i]->data().toString();
        if (i < FixedMenuItems)
            caption.remove(u'&');
        if (sameText(caption, activeCaption))
            return false;
    }
    // Only captions starting with "#" are stored; others return false without a message, as
    // duplicates do.
    if (!activeCaption.startsWith(u'#'))
        return false;
    if (appendFavorite(folder, host, activeCaption))
        return true;
    showFavoritesWriteError(menu->parentWidget(), folder, host);
    return false;
}

void joinFavorite(const FavoriteJoining& joining, const QString& channel) {
    if (!joining.connection.isConnected())
        return;
    // Exceptions must not leave a slot called by Qt, so they become a line on the page.
    try {
        joining.joiner.joinChannel(channel);
    } catch (const std::exception& e) {
        joining.pages.addActiveLine(errorLine(QString::fromUtf8(e.what())));
    }
}

void autoJoin(const FavoriteJoining& joining, const DataFolder& folder, const QString& server,
              bool enabled, int pageCount) {
    if (!enabled || pageCount != 2)
        return;
    const QString file = folder.favoriteFile(server);
    // A missing file just means no favourites yet and stays silent; one that exists but cannot be
    // read is reported below.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    bool ok = false;
    const QStringList channels = loadTextLines(file, &ok);
    if (!ok) {
        joining.pages.addActiveLine(errorLine(QStringLiteral("Не удалось прочитать файл ") + file));
        return;
    }
    // The try block encloses the loop, so the first exception ends it: if the second of three
    // channels throws, the third is not tried. Channels are joined in file order, not menu order.
    try {
        for (const QString& channel : channels)
            if (!channel.isEmpty())
                joining.joiner.joinChannel(channel);
    } catch (const std::exception& e) {
        joining.pages.addActiveLine(errorLine(QString::fromUtf8(e.what())));
    }
}

} // namespace brevlan
