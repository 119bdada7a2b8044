#pragma once

// What the programs that measure the app in a window share.

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace mensurio::bench {

// Runs the event loop until the condition holds, for at most 20 s.
inline bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20'000)
        QTest::qWait(1);
    return condition();
}

// A measurement that cannot go on ends the program with a message.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace mensurio::bench
