/*
 * Turns a token's stated lifetimes into a refresh delay and tracks it on two clocks, the first to
 * run out making the refresh due.
 */
#include "token_lifetime.h"

#include <algorithm>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds usualLifetime = 1h;
constexpr std::chrono::seconds shortestLifetime = 1min;
constexpr std::chrono::seconds refreshMargin = 5min;
constexpr std::chrono::seconds shortestRefreshDelay = 30s;

} // namespace

std::chrono::milliseconds refreshDelayFor(const QString &expiresIn,
                                          std::optional<std::chrono::seconds> tokenLifetime)
{
    bool ok = false;
    const qint64 seconds = expiresIn.toLongLong(&ok);
    // Clamped before any arithmetic, so nothing below can overflow.
    std::chrono::seconds lifetime = ok && seconds > 0 ? std::chrono::seconds(std::clamp<qint64>(
                                        seconds, shortestLifetime.count(), usualLifetime.count()))
                                                      : usualLifetime;
    // Capped by the lifetime so far, this can only shorten it: "3600" with a 600 s token leaves
    // 600 s, a delay of 300 s.
    if (tokenLifetime)
        lifetime = std::clamp(*tokenLifetime, shortestLifetime, lifetime);
    // A 60 s lifetime gives -240 s here, which the floor lifts to 30 s.
    return std::max(lifetime - refreshMargin, shortestRefreshDelay);
}

RefreshDue::RefreshDue(std::chrono::milliseconds delay)
    : m_monotonic(delay, Qt::PreciseTimer), m_wallClock(std::chrono::system_clock::now() + delay)
{ }

bool RefreshDue::hasPassed() const
{
    return m_monotonic.hasExpired() || std::chrono::system_clock::now() >= m_wallClock;
}

std::chrono::milliseconds RefreshDue::remaining() const
{
    if (hasPassed())
        return 0ms;
    // Rounded up, since a truncated wait could end just before the deadline.
    return std::chrono::ceil<std::chrono::milliseconds>(m_monotonic.remainingTimeAsDuration());
}

} // namespace mensurio
