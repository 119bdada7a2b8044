#include "session_keeper.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace mensurio {

SessionKeeper::SessionKeeper(AuthClient &auth, const QString &service, const QString &projectId,
                             QObject *parent)
    : QObject(parent), m_auth(auth), m_entry(service, keyFor(projectId))
{
    connect(&m_auth, &AuthClient::keptSessionChanged, this, &SessionKeeper::keep);
    connect(&m_auth, &AuthClient::sessionRefused, this, [](const ServiceError &error) {
        qDebug().noquote() << "The service refused the session (" + error.code
                + "); signed out, and the kept session is removed.";
    });
}

QString SessionKeeper::keyFor(const QString &projectId)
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

void SessionKeeper::restore()
{
    m_entry.read(this, [this](const Result<std::optional<QByteArray>> &read) {
        if (!read.ok()) {
            giveUp(read.error());
            return;
        }
        m_stored = read.value();
        const auto session = read.value() ? decode(*read.value()) : std::nullopt;
        if (read.value() && !session)
            qDebug("The kept session cannot be read; it is removed.");
        if (session && !m_auth.currentUser()) {
            qDebug("The kept session is restored.");
            m_auth.restoreSession(*session);
        } else {
            keep(); // the entry follows the present session, or its absence
        }
    });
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
    const auto done = [this, wanted](const Result<Done> &result) { kept(wanted, result); };
    if (wanted)
        m_entry.write(*wanted, this, done);
    else
        m_entry.remove(this, done);
}

void SessionKeeper::kept(const std::optional<QByteArray> &secret, const Result<Done> &result)
{
    m_busy = false;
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
    qDebug().noquote() << "The system keychain cannot be used (" + error.code + ": " + error.message
            + "); a sign-in lasts until the app quits.";
}

} // namespace mensurio
