// The time the connection policies go by: milliseconds on a clock that only
// moves forward. The window passes the steady clock; tests pass their own.
#pragma once

#include <QtGlobal>
#include <functional>

using PolicyClock = std::function<qint64()>;

PolicyClock steadyClock();
