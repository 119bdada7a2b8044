#include "services/token_lifetime.h"

#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

// The lifetimes that once made the refresh spin, overflow, fail to start or never start.
TEST(TokenLifetime, TheRefreshComesBetweenHalfAMinuteAndFiftyFiveMinutesAfterTheToken)
{
    const std::vector<std::pair<const char *, std::chrono::milliseconds>> cases = {
        { "3600", 55min }, // the service's hour, refreshed five minutes before its end
        { "1", 30s },
        { "60", 30s },
        { "300", 30s },
        { "400", 100s },
        { "1800", 25min },
        { "4295267", 55min }, // once cut to a negative int: the timer never started
        { "536871212", 55min }, // once "Timers cannot have negative intervals"
        { "9223372036854775807", 55min }, // once an overflow of the expiry time
        { "99999999999999999999", 55min }, // no number a qint64 holds
        { "0", 55min },
        { "-5", 55min },
        { "", 55min },
        { "soon", 55min },
    };
    for (const auto &[expiresIn, delay] : cases)
        EXPECT_EQ(refreshDelayFor(QString::fromLatin1(expiresIn)), delay) << expiresIn;
}

} // namespace
} // namespace mensurio
