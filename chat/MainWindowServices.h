// The main window's side of the narrow interfaces the tool windows and the
// bot are built with: a thin adapter that forwards each call to the window,
// so no tool needs the window or the engine as a whole. It also bundles the
// interfaces each tool takes.
#pragma once

#include "bot/BotRules.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/Favorites.h"
#include "view/ChannelJoiner.h"
#include "view/ConnectionRecovery.h"
#include "view/ConnectionState.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

class MainWindow;

class MainWindowServices : public brevlan::LineSender,
                           public brevlan::ConnectionState,
                           public brevlan::ChannelJoiner,
                           public brevlan::ConnectionRecovery,
                           public brevlan::PageWriter,
                           public brevlan::PageDirectory,
                           public brevlan::LogAppender {
public:
    explicit MainWindowServices(MainWindow& window);

    bool send(const std::string& line, brevlan::SendKind kind) override;
    bool isConnected() const override;
    QString ownNick() const override;
    QString serverHost() const override;
    void joinChannel(const QString& channel, const QString& key = {}) override;
    void partChannel(const QString& channel) override;
    void reconnect(const QString& message) override;
    void addActiveLine(const QString& displayLine) override;
    void addNamedPageLine(const QString& pageName, const QString& displayLine) override;
    QString activeCaption() const override;
    QStringList exactCaptionPages(const QString& caption) const override;
    int pageNickCount(const QString& pageName) const override;
    void appendLog(const QString& name, const QString& nick, const QString& text) override;

    // What each tool is given.
    CommandsServices commands() { return {*this, *this, *this, *this, *this, *this, *this}; }
    ChannelPropertiesServices channelProperties() { return {*this, *this, *this, *this}; }
    brevlan::FavoriteJoining favorites() { return {*this, *this, *this}; }
    BotServices bot() { return {*this, *this, *this, *this, *this}; }

private:
    MainWindow& m_window;
};
