/*
 * The engine's wake-up starts a single-shot timer with the requested wait, and its timeout flushes
 * the engine's queue. Each new wake-up restarts that same timer, replacing a pending wait.
 */
#include "platform/SendPacer.h"

#include "engine/IrcSession.h"

#include <QPointer>

#include <algorithm>

namespace brevlan {

SendPacer::SendPacer(IrcSession& engine, std::function<void(const std::string&)> onFailure,
                     QObject* parent)
    : QObject(parent), m_engine(engine), m_onFailure(std::move(onFailure)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire early and find the line not yet due.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SendPacer::drain);
    m_engine.setSendWakeUp([self = QPointer<SendPacer>(this)](std::chrono::milliseconds wait) {
        // A negative wait becomes 0, and the cap keeps the count within int.
        if (self)
            self->m_timer.start(
                int(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 1 << 30)));
    });
}

void SendPacer::drain() {
    // Exceptions must not escape into Qt's event loop.
    try {
        m_engine.flushSendQueue();
    } catch (const std::exception& e) {
        if (m_onFailure)
            m_onFailure(e.what());
    }
}

} // namespace brevlan
