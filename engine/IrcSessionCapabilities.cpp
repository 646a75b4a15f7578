// The IRCv3 side of the dispatch: capability negotiation, SASL, the
// state-changing notifications (away-notify, account-notify, extended-join,
// chghost, setname, invite-notify).
#include "engine/CodePage.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "engine/IrcSessionInternal.h"

#include <algorithm>

namespace {

using brevlan::SaslLogin;

bool saslWanted(const IrcSession& e) {
    return e.connectionOptions().sasl != SaslLogin::None;
}

// Whether the mechanisms a server lists (empty: it did not say) include ours.
bool mechanismOffered(std::string_view list, std::string_view mechanism) {
    if (list.empty())
        return true;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == mechanism)
            return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

} // namespace

// Returns true for the lines handled here completely. The others (001, JOIN
// with extended-join) get their state here and go on to the usual dispatch.
bool IrcSession::Dispatch::capabilityLine(IrcSession& e, IrcUser* sender, int n) {
    const auto& t = e.m_tokens;
    if (n >= 0) {
        if (n == 1) {
            e.m_welcomed = true;
            e.m_registeredAt = e.wallClock();
            e.m_caps.finish();
        } else if (n == 421 && t[3] == "CAP") {
            // A server without capability negotiation: registration goes on
            // as before, and the refusal is not worth showing.
            e.m_caps.finish();
            return true;
        } else if (n >= 900 && n <= 908) {
            ++e.m_capAnswers;
            saslReply(e, n);
            return true;
        }
        return false;
    }

    const std::string& word = e.m_commandWord;
    // Most lines (PRIVMSG, NOTICE, MODE, NICK, PART, QUIT, ...) are none of
    // the words below: one look at the first letter lets them pass.
    switch (word.empty() ? '\0' : word.front()) {
    case 'A':
    case 'B':
    case 'C':
    case 'I':
    case 'J':
    case 'S':
        break;
    default:
        return false;
    }
    if (word == "CAP") {
        ++e.m_capAnswers;
        capReply(e);
        return true;
    }
    if (word == "BATCH") {
        batchLine(e);
        return true;
    }
    if (word == "AUTHENTICATE") {
        ++e.m_capAnswers;
        // The server's challenge: PLAIN and EXTERNAL both answer "+" once.
        if (!e.m_saslStarted || e.m_saslFinished || t[2] != "+")
            return true;
        const std::string response =
            e.m_options.sasl == SaslLogin::Plain
                ? brevlan::plainResponse(e.m_options.saslAccount.empty() ? e.m_nick
                                                                         : e.m_options.saslAccount,
                                         e.m_options.saslPassword.value_or(e.m_password))
                : std::string();
        for (const std::string& piece : brevlan::authenticatePieces(response))
            e.sendLine(brevlan::irc::authenticate(piece), brevlan::SendKind::Immediate);
        return true;
    }
    if (word == "AWAY") {
        sender->away = !t[2].empty();
        sender->awayMessage = t[2];
        return true;
    }
    if (word == "ACCOUNT") {
        sender->account = t[2] == "*" ? std::string() : t[2];
        return true;
    }
    if (word == "CHGHOST") {
        if (!t[2].empty() && !t[3].empty())
            sender->address = t[2] + "@" + t[3];
        return true;
    }
    if (word == "SETNAME") {
        sender->realName = t[2];
        return true;
    }
    if (word == "JOIN" && e.m_caps.enabled("extended-join") && !t[3].empty()) {
        sender->account = t[3] == "*" ? std::string() : t[3];
        sender->realName = t[4];
        return false;
    }
    if (word == "INVITE" && e.m_caps.enabled("invite-notify") &&
        !brevlan::sameText(t[2], e.m_activeNick)) {
        // Someone else is invited: news for the channel, not an invitation
        // for us (so no automatic join).
        if (e.onInviteNotify)
            e.onInviteNotify(&e, sender, t[2], t[3]);
        return true;
    }
    return false;
}

namespace {

// Batches open at once at most; a server that opens more without closing
// them gets the rest ignored.
constexpr std::size_t kMaxOpenBatches = 32;

bool isHistoryBatch(std::string_view type) {
    return type == "znc.in/playback" || type == "chathistory";
}

} // namespace

// BATCH +<reference> <type> [params]   opens a batch (inside a history batch
//                                      it replays history too)
// BATCH -<reference>                   closes it
// Lines of the batch carry "batch=<reference>" among their tags.
void IrcSession::Dispatch::batchLine(IrcSession& e) {
    const std::string& reference = e.m_tokens[2];
    if (reference.size() < 2)
        return;
    const std::string name = reference.substr(1);
    auto& open = e.m_batches;
    if (reference.front() == '+') {
        if (open.size() >= kMaxOpenBatches)
            return;
        open.push_back({name, isHistoryBatch(e.m_tokens[3]) || e.isBacklog()});
    } else if (reference.front() == '-') {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&name](const OpenBatch& b) { return b.reference == name; }),
                   open.end());
    }
}

// CAP <target> <subcommand> [*] :<list>
void IrcSession::Dispatch::capReply(IrcSession& e) {
    const auto& t = e.m_tokens;
    const std::string& sub = t[3];
    const bool more = t[4] == "*" && !t[5].empty();
    const std::string& list = more ? t[5] : t[4];
    const bool sasl = saslWanted(e) && !e.m_saslStarted;

    auto request = [&e, sasl] {
        const std::string wanted = e.m_caps.toRequest(sasl);
        if (wanted.empty())
            return false;
        e.m_caps.requested(wanted);
        e.sendLine(brevlan::irc::capRequest(wanted), brevlan::SendKind::Immediate);
        return true;
    };
    auto reportSts = [&e] {
        if (e.m_caps.offered("sts") && e.onStsPolicy)
            e.onStsPolicy(&e, e.m_caps.offeredValue("sts"));
    };

    if (sub == "LS") {
        e.m_caps.offer(list);
        if (more)
            return;
        reportSts();
        if (!request())
            finishNegotiation(e);
    } else if (sub == "NEW") {
        e.m_caps.offer(list);
        reportSts();
        request();
    } else if (sub == "DEL") {
        e.m_caps.remove(list);
    } else if (sub == "ACK" || sub == "NAK") {
        if (sub == "ACK")
            e.m_caps.acknowledged(list, !more);
        else
            e.m_caps.refused(list, !more);
        if (more)
            return;
        const SaslLogin mechanism = e.m_options.sasl;
        if (sasl && e.m_caps.enabled("sasl") && !e.m_welcomed) {
            if (mechanismOffered(e.m_caps.offeredValue("sasl"),
                                 brevlan::saslMechanismOf(mechanism))) {
                e.m_saslStarted = true;
                e.sendLine(brevlan::irc::authenticate(brevlan::saslMechanismOf(mechanism)),
                           brevlan::SendKind::Immediate);
                return;
            }
        }
        if (e.m_caps.pendingRequests() == 0 && (!e.m_saslStarted || e.m_saslFinished))
            finishNegotiation(e);
    }
}

// "CAP END" once every request is answered and SASL (if any) is over; not
// after the welcome, when the server did not wait for it.
void IrcSession::Dispatch::finishNegotiation(IrcSession& e) {
    if (!e.m_caps.negotiating())
        return;
    e.m_caps.finish();
    if (!e.m_welcomed)
        e.sendLine(brevlan::irc::capEnd(), brevlan::SendKind::Immediate);
}

bool IrcSession::abandonCapNegotiation() {
    if (!capNegotiationPending())
        return false;
    brevlan::detail::DepthGuard guard(*this);
    // A SASL exchange still open is over too: a late answer to it must not
    // end the negotiation a second time.
    if (m_saslStarted)
        m_saslFinished = true;
    m_caps.finish();
    sendLine(brevlan::irc::capEnd(), brevlan::SendKind::Immediate);
    return true;
}

// 900 logged in, 901 logged out, 902 nick locked, 903 success, 904 failed,
// 905 too long, 906 aborted, 907 already authenticated, 908 mechanisms.
// Every outcome ends the negotiation; nothing is retried, so a refused
// password cannot loop.
void IrcSession::Dispatch::saslReply(IrcSession& e, int n) {
    const auto& t = e.m_tokens;
    std::string text;
    for (int i = kTokenCount - 1; i >= 2; --i) {
        if (!t[std::size_t(i)].empty()) {
            text = t[std::size_t(i)];
            break;
        }
    }
    const bool failure = n == 902 || n == 904 || n == 905 || n == 906;
    if (n == 903 || n == 907)
        e.m_saslAuthenticated = true;
    // One failure per connection is reported (a 902 is often followed by a
    // 904 for the same attempt).
    const bool report = !failure || !e.m_saslFailed;
    if (failure)
        e.m_saslFailed = true;
    if (report && e.onSasl)
        e.onSasl(&e, n, text);
    if (n >= 902 && n <= 907 && e.m_saslStarted && !e.m_saslFinished) {
        e.m_saslFinished = true;
        if (e.m_caps.pendingRequests() == 0)
            finishNegotiation(e);
    }
}
