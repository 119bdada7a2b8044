#pragma once

#include "auth_client.h"
#include "keychain_entry.h"
#include "session_mark.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <optional>

namespace mensurio {

// What the keychain entry holds: a session, and the number of the session mark it was kept
// under (none in an entry that earlier versions kept).
struct KeptEntry
{
    KeptSession session;
    QString markNumber;

    friend bool operator==(const KeptEntry &, const KeptEntry &) = default;
};

// Keeps the signed-in session across restarts in the system keychain: one entry per app, cloud
// project and preferences profile, which every confirmed sign-in or new refresh token replaces and
// a sign-out removes, at once. Before the keychain is asked anything, the sign-in or sign-out is
// noted in the preferences (SessionMark), and restore() brings a kept session back at start-up
// only while that note still names its account and number; any other entry is removed. So
// whatever the keychain does (locked, gone, or answering after the app has quit), a session
// that signed out never comes back, nor one on a profile where another account signed in since.
// The entry holds the user's uid, e-mail and refresh token, never the password. Without a usable
// keychain the app goes on as before, signed in until it quits, and says so in the log once for
// each of the start, a sign-in and a sign-out that meets it; only a sign-out still tries to
// remove the entry then. A write the keychain takes long to answer (it may be asking the person
// for a new keyring's password) is waited for: the log says so after a few seconds, and again
// when the keychain answers.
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
    // restoreFinished(). An entry that earlier versions kept (without a mark's number) is taken
    // on a profile that has no mark yet and whose local profile names its account (profileUid);
    // so is an entry of the shared key, once, by that profile.
    void restore(const QString &profileUid);

    // The entry's contents, and back; none for anything that is not a session.
    static QByteArray encode(const KeptEntry &entry);
    static std::optional<KeptEntry> decode(const QByteArray &secret);

signals:
    // restore() is over: the kept session is the current one, or there was none to restore.
    void restoreFinished();

private:
    // What the keychain was being asked to do when it failed.
    enum class Step { start, signIn, signOut };

    void keep();
    // Notes a sign-in in the preferences when the kept session has become another account's,
    // or a sign-out when it has become none while the mark names an account.
    void markSession(const std::optional<KeptSession> &session);
    // Whether the entry is the session that the mark (or, for an entry of an earlier version,
    // the local profile) says is signed in on this profile.
    static bool isCurrent(const KeptEntry &entry, const std::optional<SessionMark> &mark,
                          const QString &profileUid);
    // Restores the entry's session when it is the current one, or keeps the present one.
    void use(const std::optional<KeptEntry> &entry, const QString &profileUid);
    void takeOverSharedEntry(const QString &profileUid);
    void kept(const std::optional<QByteArray> &secret, const Result<Done> &result);
    void cannotUse(Step step, const ServiceError &error);

    AuthClient &m_auth;
    KeychainEntry m_entry;
    KeychainEntry m_sharedEntry;
    // The mark noted for the kept session of this run, or restored with it; none until then.
    std::optional<SessionMark> m_marked;
    bool m_usable = true;
    unsigned m_told = 0; // the steps (as bits) whose failure the log has told
    bool m_busy = false; // a write or removal is on its way
    QTimer m_slowAnswer; // says that the write or removal on its way is still waited for
    bool m_saidSlow = false;
    // What the keychain holds as far as this object knows; unknown until a read or a write.
    std::optional<std::optional<QByteArray>> m_stored;
};

} // namespace mensurio
