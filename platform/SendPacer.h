// Drains the engine's send queue on the GUI thread: when the engine says the
// next queued line may go after a wait, a timer calls it back then. Made with
// the engine and destroyed with it (a pacer that goes first leaves the engine
// a wake-up that does nothing).
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class IrcSession;

namespace brevlan {

class SendPacer : public QObject {
public:
    // onFailure gets the message of a write that failed while draining.
    SendPacer(IrcSession& engine, std::function<void(const std::string&)> onFailure,
              QObject* parent = nullptr);

private:
    void drain();

    IrcSession& m_engine;
    std::function<void(const std::string&)> m_onFailure;
    QTimer m_timer;
};

} // namespace brevlan
