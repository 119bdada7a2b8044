#pragma once

// What the programs that measure the app in a window share.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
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

// The app's preferences in a folder of the bench's own, gone with it, so that no run reads or
// writes the user's. Made after the application object.
class OwnPreferences
{
public:
    OwnPreferences()
    {
        QGuiApplication::setOrganizationName(QStringLiteral("Mensurio Bench"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

// The count given as the program's first argument (at least 1), or the fallback.
inline int countArgument(int argc, char **argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace mensurio::bench
