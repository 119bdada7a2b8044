/*
 * Parses the lifetime text, clamps it, takes off the refresh margin and puts a floor under the
 * result.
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

std::chrono::milliseconds refreshDelayFor(const QString &expiresIn)
{
    bool ok = false;
    // Text that is no number, or too large for 64 bits, leaves ok false and so counts as the usual
    // hour.
    const qint64 seconds = expiresIn.toLongLong(&ok);
    // Clamped before any arithmetic, so nothing below can overflow.
    const std::chrono::seconds lifetime = ok && seconds > 0
        ? std::chrono::seconds(
            std::clamp<qint64>(seconds, shortestLifetime.count(), usualLifetime.count()))
        : usualLifetime;
    // "3600" gives 3600 - 300 = 3300 s; "120" gives -180 s, which the floor lifts to 30 s.
    return std::max(lifetime - refreshMargin, shortestRefreshDelay);
}

} // namespace mensurio
