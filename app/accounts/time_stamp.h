#pragma once

#include <QString>
#include <chrono>

namespace mensurio {

using Microseconds = std::chrono::sys_time<std::chrono::microseconds>;

// A UTC moment in ISO 8601 extended form with milliseconds, the microseconds only when they are
// not zero, and "Z": 2024-11-25T08:30:12.123456Z, or 2024-11-25T08:30:12.123Z.
QString timeStampText(Microseconds moment);

// The present moment from the system clock, to the microsecond, as time stamp text.
QString currentTimeStampText();

} // namespace mensurio
