// Engine internals shared by its source files.
#pragma once

#include "engine/IdIRC.h"

namespace brevlan::detail {

// Counts nested engine work; when the outermost piece ends, records removed
// meanwhile are freed (no handler can still hold one).
struct DepthGuard {
    TIdIRC& engine;
    explicit DepthGuard(TIdIRC& e) : engine(e) { ++engine.m_depth; }
    ~DepthGuard() {
        if (--engine.m_depth == 0)
            engine.collectRemoved();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

} // namespace brevlan::detail

// The dispatch of one line, with the engine's internals at hand.
struct TIdIRC::Dispatch {
    static void DispatchLine(TIdIRC& e, const std::string& text);
    static void SplitLine(TIdIRC& e, const std::string& text);
    static void word(TIdIRC& e, TIdIRCUser* sender);
    static void numeric(TIdIRC& e, int n, TIdIRCUser* sender);
    static void nickRecovery(TIdIRC& e, int n);
    static bool ApplyChannelModes(TIdIRC& e, int at);
    static bool ApplyUserModes(TIdIRC& e);
    static void HandleCtcpQuery(TIdIRC& e);
    static void HandleCtcpReply(TIdIRC& e);
    static void HandleDcc(TIdIRC& e, const std::string& args);
    // slot at, then one space and each following non-empty slot
    static std::string joinModes(const TIdIRC& e, int at);
};

namespace brevlan::detail {

// Holds one user reference for the length of a scope.
class UserRef {
public:
    UserRef(TIdIRCUsers& users, TIdIRCUser* user) : m_users(users), m_user(user) {}
    ~UserRef() { m_users.Release(m_user); }
    UserRef(const UserRef&) = delete;
    UserRef& operator=(const UserRef&) = delete;
    TIdIRCUser* get() const { return m_user; }

private:
    TIdIRCUsers& m_users;
    TIdIRCUser* m_user;
};

// A decimal number made only of digits, or fallback.
int decimalOr(std::string_view text, int fallback);

} // namespace brevlan::detail
