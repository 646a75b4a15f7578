// Engine internals shared by its source files.
#pragma once

#include "engine/IrcSession.h"

namespace brevlan::detail {

// Counts nested engine work; when the outermost piece ends, records removed
// meanwhile are freed (no handler can still hold one).
struct DepthGuard {
    IrcSession& engine;
    explicit DepthGuard(IrcSession& e) : engine(e) { ++engine.m_depth; }
    ~DepthGuard() {
        if (--engine.m_depth == 0)
            engine.collectRemoved();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

} // namespace brevlan::detail

// The dispatch of one line, with the engine's internals at hand.
struct IrcSession::Dispatch {
    static void processLine(IrcSession& e, const std::string& text);
    static void splitLine(IrcSession& e, std::string_view text);
    // The capability, SASL and IRCv3 state lines; true when the line is
    // fully handled here (IrcSessionCapabilities.cpp).
    static bool capabilityLine(IrcSession& e, IrcUser* sender, int n);
    static void capReply(IrcSession& e);
    static void finishNegotiation(IrcSession& e);
    static void saslReply(IrcSession& e, int n);
    static void word(IrcSession& e, IrcUser* sender);
    static void numeric(IrcSession& e, int n, IrcUser* sender);
    static void nickRecovery(IrcSession& e, int n);
    // The changes of a channel MODE line or 324: the name in slot at, the
    // mode string in at + 1, the parameters from at + 2 on.
    static std::vector<brevlan::ModeChange> modeChanges(const IrcSession& e, int at);
    static void applyChannelModes(IrcSession& e, int at,
                                  const std::vector<brevlan::ModeChange>& changes);
    static bool applyUserModes(IrcSession& e);
    // A BATCH line: a batch opens or closes.
    static void batchLine(IrcSession& e);
    // A PRIVMSG or NOTICE from our own nick with echo-message or
    // znc.in/self-message on; true when it is handled here (it always is
    // then).
    static bool ownLine(IrcSession& e, bool notice);
    static void handleCtcpQuery(IrcSession& e);
    static void handleCtcpReply(IrcSession& e);
    static void handleDcc(IrcSession& e, const std::string& args);
    // slot at, then one space and each following non-empty slot
    static std::string joinModes(const IrcSession& e, int at);
    // True when the first count parameters are there and not empty.
    static bool hasParams(const IrcSession& e, int count);
    // The parameters after the first one (our nick), as received.
    static std::string replyText(const IrcSession& e);
    static void reportUnknown(IrcSession& e, IrcUser* sender, int n);
    static void applyFeatures(IrcSession& e, IrcUser* sender, int n);
};

namespace brevlan::detail {

// Holds one user reference for the length of a scope.
class UserRef {
public:
    UserRef(IrcUserList& users, IrcUser* user) : m_users(users), m_user(user) {}
    ~UserRef() { m_users.release(m_user); }
    UserRef(const UserRef&) = delete;
    UserRef& operator=(const UserRef&) = delete;
    IrcUser* get() const { return m_user; }

private:
    IrcUserList& m_users;
    IrcUser* m_user;
};

// A decimal number made only of digits, or fallback.
int decimalOr(std::string_view text, int fallback);

} // namespace brevlan::detail
