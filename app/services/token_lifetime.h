#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <chrono>
#include <optional>

namespace mensurio {

// When an ID token is refreshed, counted from its arrival, for the lifetime in seconds that the
// service gave it ("expiresIn") and the one the token itself states (from its "iat" to its
// "exp"), whichever is shorter. The services issue tokens for an hour; a lifetime that is no
// positive number counts as that hour, and any other is held between a minute and an hour, so
// no answer can make the refresh spin, overflow or wait for ever. The refresh comes five minutes
// before the end, but never sooner than half a minute after the token came, so a short lifetime
// gives at most two refreshes a minute.
std::chrono::milliseconds refreshDelayFor(const QString &expiresIn,
                                          std::optional<std::chrono::seconds> tokenLifetime = {});

// The moment a token's refresh is due, on two clocks: the monotonic one, which a clock set by
// hand cannot move, and the wall clock, which goes on while the machine is suspended and the
// monotonic one stands still. It is due when either says so, so a token is never sent past its
// end after a suspend. The lifetime is counted on this machine's clocks from the token's arrival,
// so a wall clock set wrong does not make every token look expired.
class RefreshDue
{
public:
    // Due at once.
    RefreshDue() = default;
    // Due after the delay, counted from now.
    explicit RefreshDue(std::chrono::milliseconds delay);

    bool hasPassed() const;
    // Until it is due by the monotonic clock, which timers count in; none left once either says
    // it is due.
    std::chrono::milliseconds remaining() const;

private:
    QDeadlineTimer m_monotonic { 0 };
    std::chrono::system_clock::time_point m_wallClock {};
};

} // namespace mensurio
