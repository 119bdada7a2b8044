#pragma once

#include "auth_client.h"
#include "keychain_entry.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <optional>

namespace mensurio {

// Keeps the signed-in session across restarts in the system keychain: one entry per app, cloud
// project and preferences profile, which every confirmed sign-in or new refresh token replaces and
// a sign-out removes, at once. restore() brings the kept session back at start-up. The entry
// holds the user's uid, e-mail and refresh token, never the password. Without a usable keychain
// the app goes on as before, signed in until it quits, and says so once in the log; only a
// sign-out still tries to remove the entry then. A write the keychain takes long to answer (it
// may be asking the person for a new keyring's password) is waited for: the log says so after a
// few seconds, and again when the keychain answers.
class SessionKeeper : public QObject
{
    Q_OBJECT

public:
    // The entry's service is the application's name, its key names the cloud project and the
    // profile.
    SessionKeeper(AuthClient &auth, const QString &service, const QString &projectId,
                  const QString &profileId, QObject *parent = nullptr);

    static QString keyFor(const QString &projectId, const QString &profileId);
    // The key of earlier versions, one for every profile of the user.
    static QString sharedKeyFor(const QString &projectId);

    KeychainEntry &entry() { return m_entry; }

    // Reads the kept session and makes it the current one, unless a sign-in came first; then
    // restoreFinished(). An entry of the shared key is taken over, once, by the profile that
    // wrote it: the one whose local profile names the entry's account (profileUid).
    void restore(const QString &profileUid);

    // The entry's contents for a session, and back; none for anything that is not one.
    static QByteArray encode(const KeptSession &session);
    static std::optional<KeptSession> decode(const QByteArray &secret);

signals:
    // restore() is over: the kept session is the current one, or there was none to restore.
    void restoreFinished();

private:
    void keep();
    // Restores the session a kept entry holds, or keeps the present one.
    void use(const std::optional<QByteArray> &secret);
    void takeOverSharedEntry(const QString &profileUid);
    void kept(const std::optional<QByteArray> &secret, const Result<Done> &result);
    void giveUp(const ServiceError &error);

    AuthClient &m_auth;
    KeychainEntry m_entry;
    KeychainEntry m_sharedEntry;
    bool m_usable = true;
    bool m_busy = false; // a write or removal is on its way
    QTimer m_slowAnswer; // says that the write or removal on its way is still waited for
    bool m_saidSlow = false;
    // What the keychain holds as far as this object knows; unknown until a read or a write.
    std::optional<std::optional<QByteArray>> m_stored;
};

} // namespace mensurio
