#include "session_keeper.h"

#include "debug_log.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace mensurio {

SessionKeeper::SessionKeeper(AuthClient &auth, const QString &service, const QString &projectId,
                             const QString &profileId, QObject *parent)
    : QObject(parent), m_auth(auth), m_entry(service, keyFor(projectId, profileId)),
      m_sharedEntry(service, sharedKeyFor(projectId))
{
    connect(&m_auth, &AuthClient::keptSessionChanged, this, &SessionKeeper::keep);
    m_slowAnswer.setSingleShot(true);
    m_slowAnswer.setInterval(KeychainEntry::defaultTimeout);
    connect(&m_slowAnswer, &QTimer::timeout, this, [this] {
        m_saidSlow = true;
        qCDebug(debugLog,
                "The system keychain has not answered yet; it may be asking for its "
                "password. The session is kept once it answers.");
    });
    connect(&m_auth, &AuthClient::sessionRefused, this,
            [](const User & /*user*/, const ServiceError &error) {
                qCDebug(debugLog).noquote() << "The service refused the session (" + error.code
                        + "); signed out, and the kept session is removed.";
            });
}

QString SessionKeeper::keyFor(const QString &projectId, const QString &profileId)
{
    return sharedKeyFor(projectId) + QLatin1Char(':') + profileId;
}

QString SessionKeeper::sharedKeyFor(const QString &projectId)
{
    return QStringLiteral("session:") + projectId;
}

QByteArray SessionKeeper::encode(const KeptSession &session)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("uid"), session.user.uid },
                                       { QStringLiteral("email"), session.user.email },
                                       { QStringLiteral("refreshToken"), session.refreshToken } })
        .toJson(QJsonDocument::Compact);
}

std::optional<KeptSession> SessionKeeper::decode(const QByteArray &secret)
{
    const QJsonObject json = QJsonDocument::fromJson(secret).object();
    KeptSession session { { json.value(QLatin1String("uid")).toString(),
                            json.value(QLatin1String("email")).toString() },
                          json.value(QLatin1String("refreshToken")).toString() };
    if (session.user.uid.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    return session;
}

void SessionKeeper::restore(const QString &profileUid)
{
    m_entry.read(this, [this, profileUid](const Result<std::optional<QByteArray>> &found) {
        if (!found.ok()) {
            giveUp(found.error());
            emit restoreFinished();
        } else {
            m_stored = found.value();
            if (!found.value() && !profileUid.isEmpty())
                takeOverSharedEntry(profileUid);
            else
                use(found.value());
        }
    });
}

void SessionKeeper::takeOverSharedEntry(const QString &profileUid)
{
    m_sharedEntry.read(this, [this, profileUid](const Result<std::optional<QByteArray>> &found) {
        const auto session = found.ok() && found.value() ? decode(*found.value()) : std::nullopt;
        if (!session || session->user.uid != profileUid) {
            use(std::nullopt); // another profile's, or nobody's
            return;
        }
        qCDebug(debugLog, "The session kept for every profile is now this profile's own.");
        // Removed first: should the app stop in between, the session is lost, never shared.
        m_sharedEntry.remove(this, [this, secret = *found.value()](const Result<Done> &removed) {
            use(removed.ok() ? std::optional(secret) : std::nullopt);
        });
    });
}

void SessionKeeper::use(const std::optional<QByteArray> &secret)
{
    const auto session = secret ? decode(*secret) : std::nullopt;
    if (secret && !session)
        qCDebug(debugLog, "The kept session cannot be read; it is removed.");
    if (session && !m_auth.currentUser()) {
        qCDebug(debugLog, "The kept session is restored.");
        m_auth.restoreSession(*session);
    } else {
        keep(); // the entry follows the present session, or its absence
    }
    emit restoreFinished();
}

void SessionKeeper::keep()
{
    if (m_busy)
        return; // after the write on its way, kept() looks again
    const auto session = m_auth.keptSession();
    const std::optional<QByteArray> wanted
        = session ? std::optional(encode(*session)) : std::nullopt;
    if (m_stored && *m_stored == wanted)
        return;
    // Once the keychain has failed, nothing more is written to it; but a write that timed out
    // may have landed all the same, so a sign-out still tries to remove it.
    if (!m_usable && wanted)
        return;
    m_busy = true;
    m_slowAnswer.start();
    const auto done = [this, wanted](const Result<Done> &result) { kept(wanted, result); };
    if (wanted)
        m_entry.write(*wanted, this, done);
    else
        m_entry.remove(this, done);
}

void SessionKeeper::kept(const std::optional<QByteArray> &secret, const Result<Done> &result)
{
    m_busy = false;
    m_slowAnswer.stop();
    if (std::exchange(m_saidSlow, false) && result.ok())
        qCDebug(debugLog, "The system keychain has answered: the session is %s.",
                secret ? "kept" : "removed");
    if (!result.ok()) {
        m_stored.reset(); // unknown: the keychain may have done it all the same
        giveUp(result.error());
        return;
    }
    m_stored = secret;
    keep(); // the session may have changed meanwhile
}

void SessionKeeper::giveUp(const ServiceError &error)
{
    // Once is enough: a keychain that failed would only fail again, or ask again.
    if (!std::exchange(m_usable, false))
        return;
    qCDebug(debugLog).noquote() << "The system keychain cannot be used (" + error.code + ": "
            + error.message + "); a sign-in lasts until the app quits.";
}

} // namespace mensurio
