#pragma once

#include "result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace mensurio {

// One secret in the operating system's keychain: the Keychain on macOS, the Secret Service
// (GNOME Keyring, KWallet) over D-Bus on Linux. Calls are asynchronous and complete on this
// object's thread, unless their context is gone. A read the keychain has not answered within the
// timeout fails, so that a locked keychain or a prompt nobody answers never holds the start; a
// write or a removal waits for its answer however long it takes, since it holds nothing and the
// keychain may be waiting for the person (the prompt that makes a new keyring is theirs). The
// secret is never written anywhere else, not even when there is no keychain.
class KeychainEntry : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5'000 };

    KeychainEntry(QString service, QString key, QObject *parent = nullptr);

    const QString &service() const { return m_service; }
    const QString &key() const { return m_key; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // The secret, or none when the keychain holds no such entry. Errors carry the service
    // "keychain" and a code: "unavailable", "access-denied", "locked" (the keychain is locked
    // and nobody unlocks it, so nothing can be read or removed) or, for a read only, "timeout".
    void read(QObject *context, Completion<std::optional<QByteArray>> done);
    void write(const QByteArray &secret, QObject *context, Completion<Done> done);
    // Removing an entry that is not there succeeds.
    void remove(QObject *context, Completion<Done> done);

private:
    QString m_service;
    QString m_key;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};

} // namespace mensurio
