#pragma once

// The test's own GNOME Keyring (tests/keychain/with_secret_service.sh unlocked, on a bus that
// starts nothing on demand), changed as its person or the system would change it: locked and
// unlocked, stopped in the middle of its work and let go on, ended, and started again. (A
// process whose keychain library has met one keyring keeps its session with it: a keyring
// started again serves only processes that start after it.)

#include "support/event_loop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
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

// Unlocked again with the test's password, as the person does at the system's prompt, which
// this keyring has no display for: through GNOME Keyring's own interface for that, on a session
// of plain secrets.
inline void unlock()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto call
        = [&bus](const QString &interface, const QString &method, const QVariantList &arguments) {
              QDBusMessage message = QDBusMessage::createMethodCall(
                  QStringLiteral("org.freedesktop.secrets"),
                  QStringLiteral("/org/freedesktop/secrets"), interface, method);
              message.setArguments(arguments);
              return bus.call(message);
          };
    const QDBusMessage opened
        = call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
               { QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())) });
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    const auto session = opened.arguments().value(1).value<QDBusObjectPath>();
    // The secret, as the service's interface words one: (session, parameters, value, type).
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << QByteArray("test-password")
           << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage unlocked
        = call(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
               QStringLiteral("UnlockWithMasterPassword"),
               { QVariant::fromValue(
                     QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))),
                 QVariant::fromValue(secret) });
    ASSERT_EQ(unlocked.type(), QDBusMessage::ReplyMessage) << unlocked.errorMessage().toStdString();
}

} // namespace mensurio::testing::keyring
