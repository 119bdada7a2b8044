#pragma once

#include <QString>
#include <chrono>

namespace mensurio {

// When an ID token is refreshed, counted from its arrival, for the lifetime in seconds that the
// service gave it ("expiresIn"). The services issue tokens for an hour; a lifetime that is no
// positive number counts as that hour, and any other is held between a minute and an hour, so
// no answer can make the refresh spin, overflow or wait for ever. The refresh comes five minutes
// before the end, but never sooner than half a minute after the token came, so a short lifetime
// gives at most two refreshes a minute.
std::chrono::milliseconds refreshDelayFor(const QString &expiresIn);

} // namespace mensurio
