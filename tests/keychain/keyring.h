#pragma once

// The test's own GNOME Keyring (tests/keychain/with_secret_service.sh unlocked, on a bus that
// starts nothing on demand), changed as its person or the system would change it: locked,
// stopped in the middle of its work and let go on, ended, and started again unlocked.

#include "support/event_loop.h"

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace mensurio::testing::keyring {

// The process that serves the Secret Service now, or 0 when none does.
inline pid_t daemonPid()
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-send"),
              { "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                "string:org.freedesktop.secrets" });
    if (!bus.waitForFinished(5000) || bus.exitCode() != 0)
        return 0;
    const QByteArrayList words = bus.readAllStandardOutput().simplified().split(' ');
    return static_cast<pid_t>(words.last().toLongLong());
}

// Locked, as after the screen was locked, with nobody to type its password.
inline void lock()
{
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("dbus-send"),
                          { "--session", "--print-reply=literal", "--dest=org.freedesktop.secrets",
                            "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                            "array:objpath:/org/freedesktop/secrets/collection/login" }),
        0);
}

// Stopped: it takes every request and answers none until it goes on (as one that hangs, or waits
// for a prompt). Gives the process, for goOn().
inline pid_t stop()
{
    const pid_t daemon = daemonPid();
    EXPECT_NE(daemon, 0);
    if (daemon != 0)
        ::kill(daemon, SIGSTOP);
    return daemon;
}
inline void goOn(pid_t daemon)
{
    ::kill(daemon, SIGCONT);
}

// Gone from the bus, as when it has crashed.
inline void end()
{
    const pid_t daemon = daemonPid();
    ASSERT_NE(daemon, 0);
    ::kill(daemon, SIGCONT); // a stopped one ends too
    ::kill(daemon, SIGTERM);
    ASSERT_TRUE(waitFor([] { return daemonPid() == 0; }));
}

// Back, unlocked with the test's password, as after the person has logged in again.
inline void startUnlocked()
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"),
                                { "-c",
                                  "printf test-password | gnome-keyring-daemon --unlock "
                                  "--components=secrets > /dev/null" }),
              0);
    ASSERT_TRUE(waitFor([] { return daemonPid() != 0; }));
}

// Unlocked again: a keyring's password cannot be typed into this one, so it starts anew.
inline void unlock()
{
    end();
    startUnlocked();
}

} // namespace mensurio::testing::keyring
