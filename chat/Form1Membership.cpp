// The main window's handlers of channel membership events: joins, parts,
// quits, kicks, nick changes, names and modes. They write status lines on the
// pages and keep every channel page's nick list in step with the channel.
#include "chat/Form1.h"

#include "bot/BotRules.h"
#include "bot/IrcBotForm.h"
#include "chat/DisplayLine.h"
#include "chat/ModeText.h"
#include "chat/NickList.h"
#include "engine/IdIRC.h"
#include "platform/QtText.h"
#include "tools/IrcSettingsForm.h"
#include "view/Alerts.h"
#include "view/IRCMemo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

using brevlan::fromUtf8;

namespace {

// The status prefixes in the order every handler tries them.
const QString kPrefixes[] = {QString(), QStringLiteral("@"), QStringLiteral("+"), QStringLiteral("%")};

QString nickOf(const TIdIRCUser* user) { return user ? fromUtf8(user->UserNick) : QString(); }
QString addressOf(const TIdIRCUser* user) { return user ? fromUtf8(user->UserAddress) : QString(); }
QString reasonOf(const TIdIRCUser* user) { return user ? fromUtf8(user->LastReason) : QString(); }
QString nameOf(const TIdIRCChannel* channel) { return channel ? fromUtf8(channel->ChanName) : QString(); }

} // namespace

void TForm1::bindMembershipEvents() {
    IdIRC->OnJoin = [this](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c) { IdIRCJoin(s, u, c); };
    IdIRC->OnPart = [this](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c) { IdIRCPart(s, u, c); };
    IdIRC->OnQuit = [this](TIdIRC* s, TIdIRCUser* u) { IdIRCQuit(s, u); };
    IdIRC->OnKick = [this](TIdIRC* s, TIdIRCUser* u, TIdIRCUser* v, TIdIRCChannel* c) { IdIRCKick(s, u, v, c); };
    IdIRC->OnKicked = [this](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c) { IdIRCKicked(s, u, c); };
    IdIRC->OnNickChange = [this](TIdIRC* s, TIdIRCUser* u, const std::string& n) { IdIRCNickChange(s, u, n); };
    IdIRC->OnNickChanged = [this](TIdIRC* s, const std::string& old) { IdIRCNickChanged(s, old); };
    IdIRC->OnNames = [this](TIdIRC* s, TIdIRCUsers* u, TIdIRCChannel* c) { IdIRCNames(s, u, c); };
    IdIRC->OnChannelMode = [this](TIdIRC* s, TIdIRCUser* u, TIdIRCChannel* c, const std::string& name,
                                  const std::string& modes) { IdIRCChannelMode(s, u, c, name, modes); };
    IdIRC->OnUserMode = [this](TIdIRC* s, const std::string& modes) { IdIRCUserMode(s, modes); };
}

NickList* TForm1::nickListOf(TTabSheet* page) const {
    return page && page->kind() == TTabSheet::Kind::Channel ? NickList::of(page->nickList()) : nullptr;
}

void TForm1::markPartnerPresent(const QString& nick) {
    // A private page whose partner is back (or took that nick): present, but an
    // unseen message keeps its mark.
    for (TTabSheet* p : pagesByCaption(nick))
        if (p->imageIndex() != 6)
            setPageImageIndex(p, 7);
}

// Another user joined a channel: the join line, the plain nick in the list,
// the bot's operator and voice rules, the join sound.
void TForm1::IdIRCJoin(TIdIRC*, TIdIRCUser* AUser, TIdIRCChannel* AChannel) {
    const QString nick = nickOf(AUser);
    const QString channel = nameOf(AChannel);
    if (!AChannel || nick.isEmpty())
        return;
    const bool show = option(&TIrcSettingsForm::IrcSettings_Show_Join_CheckBox, true);
    const bool sound = option(&TIrcSettingsForm::IrcSettings_Sound_Join_CheckBox, false);
    for (TTabSheet* p : pagesByCaption(channel)) {
        if (show)
            addLine(p->memo(), coloured(3, QStringLiteral("* ") + nick + QStringLiteral(" Заходит (") + addressOf(AUser) +
                                               QLatin1Char(')')));
        if (NickList* list = nickListOf(p); list && !list->contains(nick))
            list->add(nick);
        bot().IrcBotOp(nick, channel);
        bot().IrcBotVoice(nick, channel);
        if (sound && alerts)
            alerts->PlayEventSound(QStringLiteral("join"));
    }
    markPartnerPresent(nick);
}

// Another user left a channel: the part line, the user's entries out of the
// list, the part sound.
void TForm1::IdIRCPart(TIdIRC*, TIdIRCUser* AUser, TIdIRCChannel* AChannel) {
    const QString nick = nickOf(AUser);
    if (!AChannel || nick.isEmpty())
        return;
    const bool show = option(&TIrcSettingsForm::IrcSettings_Show_Part_CheckBox, true);
    const bool sound = option(&TIrcSettingsForm::IrcSettings_Sound_Part_CheckBox, false);
    for (TTabSheet* p : pagesByCaption(nameOf(AChannel))) {
        if (show)
            addLine(p->memo(), coloured(3, QStringLiteral("* ") + nick + QStringLiteral(" Вышел (") + addressOf(AUser) +
                                               QLatin1Char(')')));
        if (NickList* list = nickListOf(p))
            for (const QString& prefix : kPrefixes)
                list->remove(prefix + nick);
        if (sound && alerts)
            alerts->PlayEventSound(QStringLiteral("part"));
    }
}

// A user quit IRC: out of every channel's list (the quit line once per entry
// removed), the quit line on the private page with him, which shows picture 16.
void TForm1::IdIRCQuit(TIdIRC*, TIdIRCUser* AUser) {
    const QString nick = nickOf(AUser);
    if (nick.isEmpty())
        return;
    const bool show = option(&TIrcSettingsForm::IrcSettings_Show_Quit_CheckBox, true);
    const QString line = coloured(2, QStringLiteral("* ") + nick + QStringLiteral(" Отключился (") + addressOf(AUser) +
                                         QStringLiteral(") - ") + reasonOf(AUser));
    for (int i = 0; i < pageCount(); ++i) {
        TTabSheet* p = page(i);
        NickList* list = nickListOf(p);
        if (!list)
            continue;
        for (const QString& prefix : kPrefixes)
            if (list->remove(prefix + nick) && show)
                addLine(p->memo(), line);
    }
    for (TTabSheet* p : pagesByCaption(nick)) {
        if (p->kind() != TTabSheet::Kind::Private)
            continue;
        if (show)
            addLine(p->memo(), line);
        setPageImageIndex(p, 16);
    }
}

// Another user was kicked: the kick line and his entries out of the list.
void TForm1::IdIRCKick(TIdIRC*, TIdIRCUser* AUser, TIdIRCUser* AVictim, TIdIRCChannel* AChannel) {
    const QString victim = nickOf(AVictim);
    if (!AChannel)
        return;
    const QString line = coloured(3, QStringLiteral("* ") + nickOf(AUser) + QStringLiteral(" кикнул пользователя ") +
                                         victim + QStringLiteral(" (") + addressOf(AVictim) + QStringLiteral(") - ") +
                                         reasonOf(AUser));
    for (TTabSheet* p : pagesByCaption(nameOf(AChannel))) {
        addLine(p->memo(), line);
        if (NickList* list = nickListOf(p); list && !victim.isEmpty())
            for (const QString& prefix : kPrefixes)
                list->remove(prefix + victim);
    }
}

// The user was kicked: the kicked line, and the join sent again at once when
// the settings ask for it. The page and its list stay; the names reply after
// the new join refills the list.
void TForm1::IdIRCKicked(TIdIRC*, TIdIRCUser* AUser, TIdIRCChannel* AChannel) {
    if (!AChannel)
        return;
    const QString channel = nameOf(AChannel);
    const QVector<TTabSheet*> pages = pagesByCaption(channel);
    const bool rejoin = option(&TIrcSettingsForm::IrcSettings_Servis_Kick_CheckBox, true);
    for (TTabSheet* p : pages) {
        addLine(p->memo(), coloured(3, QStringLiteral("* ") + nickOf(AUser) + QStringLiteral(" (") + addressOf(AUser) +
                                           QStringLiteral(") Вас кикнул с канала ") + channel + QStringLiteral(" - ") +
                                           reasonOf(AUser)));
        if (!rejoin)
            continue;
        try {
            IdIRC->JoinChannel(AChannel->ChanName);
            addLine(p->memo(), coloured(4, QStringLiteral("* Перезаход на канал ") + channel));
        } catch (const std::exception& e) {
            addLine(p->memo(), coloured(4, fromUtf8(e.what())));
        }
    }
}

// Another user changed nick: a private page with him follows the new nick;
// every channel list replaces his entries, with a line per entry replaced.
void TForm1::IdIRCNickChange(TIdIRC*, TIdIRCUser* AUser, const std::string& ANewNick) {
    const QString oldNick = nickOf(AUser);
    const QString newNick = fromUtf8(ANewNick);
    if (oldNick.isEmpty() || newNick.isEmpty())
        return;
    const bool show = option(&TIrcSettingsForm::IrcSettings_Show_Nick_CheckBox, true);
    const QString line = coloured(3, QStringLiteral("* ") + oldNick + QStringLiteral(" меняет ник на ") + newNick);
    for (TTabSheet* p : pagesByCaption(oldNick))
        if (p->kind() == TTabSheet::Kind::Private)
            setPageCaption(p, newNick);
    renameInNickLists(oldNick, newNick, show ? line : QString());
    markPartnerPresent(newNick);
}

// Replaces oldNick by newNick, with its prefix, in every channel's nick
// list; each page whose list held the nick gets the line (when not empty).
void TForm1::renameInNickLists(const QString& oldNick, const QString& newNick, const QString& line) {
    for (int i = 0; i < pageCount(); ++i) {
        TTabSheet* p = page(i);
        NickList* list = nickListOf(p);
        if (!list)
            continue;
        for (const QString& prefix : kPrefixes)
            if (list->remove(prefix + oldNick)) {
                list->add(prefix + newNick);
                if (!line.isEmpty())
                    addLine(p->memo(), line);
            }
    }
}

// The server confirmed the user's own new nick: the nick field shows it and
// every channel list replaces the old one.
void TForm1::IdIRCNickChanged(TIdIRC*, const std::string& AOldNick) {
    const QString oldNick = fromUtf8(AOldNick);
    const QString current = fromUtf8(IdIRC->ActiveNick());
    Irc_Nik_Edit->setText(current);
    const QString line = coloured(3, QStringLiteral("* Ваш новый ник ") + current);
    renameInNickLists(oldNick, current, line);
}

// The end of a names reply: the channel's list is filled anew from the
// channel's name list, "@" for operators, "+" for voiced members (a member
// with both gets both entries), the plain nick otherwise.
void TForm1::IdIRCNames(TIdIRC*, TIdIRCUsers*, TIdIRCChannel* AChannel) {
    if (!AChannel)
        return;
    const QVector<TTabSheet*> pages = pagesByCaption(nameOf(AChannel));
    if (pages.isEmpty())
        return;
    const TIdIRCNameList& names = AChannel->NameList;
    QStringList entries;
    entries.reserve(names.Count() + 8);
    for (int i = 0; i < names.Count(); ++i) {
        const QString nick = fromUtf8(names.Strings(i));
        const int flags = names.Flags(i);
        if (flags & nfOp)
            entries.append(QLatin1Char('@') + nick);
        if (flags & nfVoice)
            entries.append(QLatin1Char('+') + nick);
        if (!(flags & (nfOp | nfVoice)))
            entries.append(nick);
    }
    for (TTabSheet* p : pages)
        if (NickList* list = nickListOf(p))
            list->replaceAll(entries);
}

// A channel mode change (or the reply to a mode query): the mode line, then
// every status change of the mode text applied to the list.
void TForm1::IdIRCChannelMode(TIdIRC*, TIdIRCUser* AUser, TIdIRCChannel* AChannel, const std::string&,
                              const std::string& AModes) {
    if (!AChannel)
        return;
    const QString modes = fromUtf8(AModes);
    const QVector<TTabSheet*> pages = pagesByCaption(nameOf(AChannel));
    if (!AUser) {
        for (TTabSheet* p : pages)
            addLine(p->memo(), coloured(3, QStringLiteral("* Режим канала: ") + modes));
        return;
    }
    const QString line = coloured(3, QStringLiteral("* ") + nickOf(AUser) + QStringLiteral(" меняет режим: ") + modes);
    const QList<ModeChange> changes = parseModeText(modes);
    for (TTabSheet* p : pages) {
        addLine(p->memo(), line);
        if (NickList* list = nickListOf(p))
            for (const ModeChange& change : changes)
                applyModeChange(*list, change);
    }
}

// The user's own user mode changed: a line on the active page.
void TForm1::IdIRCUserMode(TIdIRC*, const std::string& AModes) {
    addLine(activeMemo(), coloured(3, QStringLiteral("* Ваш пользовательский статус изменен на ") + fromUtf8(AModes)));
}
