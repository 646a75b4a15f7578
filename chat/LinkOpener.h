// Opens irc:// and ircs:// links (given on the command line or handed over by
// a later start of the program): connects to the link's server, or stays on
// it when already connected there, joins the link's channels with their keys
// once the server has confirmed the registration, and opens a private page
// for a nick link.
#pragma once

#include "platform/IrcLink.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class LinkOpener : public QObject {
    Q_OBJECT
public:
    // What it needs of the main window.
    struct Hooks {
        std::function<bool()> connected;               // a connection is open
        std::function<bool()> registered;              // ... and the server confirmed it
        std::function<QString()> host;                 // the host of the open connection
        std::function<void(const QString&)> setServer; // the server field's text
        std::function<void()> connect;                 // the connect button's handler
        std::function<void()> disconnect;              // closes the connection
        std::function<void(const QString& channel, const QString& key)> join;
        std::function<void(const QString& nick)> openPrivate;
        std::function<void(const QString& displayLine)> serverLine; // a line on the server page
    };

    explicit LinkOpener(Hooks hooks, QObject* parent = nullptr);

    // Opens the link; a link that cannot be used changes nothing and its
    // Russian message is returned (empty when it was opened).
    QString open(const QString& text);
    // As open, with the message of a bad link shown on the server page.
    void openReported(const QString& text);

    // The server confirmed the registration: the link's channels are joined.
    void onRegistered();

    // The server field's text for a link: "host[:port]", "ircs://host:port".
    static QString serverText(const brevlan::IrcLink& link);

private:
    void joinPending();

    Hooks m_hooks;
    QString m_host;         // the server of the link opened last
    QStringList m_channels; // waiting for the registration
    QStringList m_keys;
};
