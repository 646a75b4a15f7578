/*
 * Reads std::chrono::steady_clock in whole milliseconds; only differences between readings mean
 * anything.
 */
#include "chat/PolicyClock.h"

#include <chrono>

PolicyClock steadyClock() {
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}
