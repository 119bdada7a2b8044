#include "session_keeper.h"

#include "debug_log.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <utility>

namespace mensurio {

SessionKeeper::SessionKeeper(AuthClient &auth, const QString &service, const QString &projectId,
                             const QString &profileId, QObject *parent)
    : QObject(parent), m_auth(auth), m_entry(service, keyFor(projectId, profileId)),
      m_sharedEntry(service, sharedKeyFor(projectId))
{
    connect(&m_auth, &AuthClient::keptSessionChanged, this, [this] {
        markSession(m_auth.keptSession()); // first, and whatever the keychain does next
        keep();
    });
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

QByteArray SessionKeeper::encode(const KeptEntry &entry)
{
    QJsonObject json { { QStringLiteral("uid"), entry.session.user.uid },
                       { QStringLiteral("email"), entry.session.user.email },
                       { QStringLiteral("refreshToken"), entry.session.refreshToken } };
    if (!entry.markNumber.isEmpty())
        json.insert(QStringLiteral("mark"), entry.markNumber);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

std::optional<KeptEntry> SessionKeeper::decode(const QByteArray &secret)
{
    const QJsonObject json = QJsonDocument::fromJson(secret).object();
    KeptEntry entry { { { json.value(QLatin1String("uid")).toString(),
                          json.value(QLatin1String("email")).toString() },
                        json.value(QLatin1String("refreshToken")).toString() },
                      json.value(QLatin1String("mark")).toString() };
    if (entry.session.user.uid.isEmpty() || entry.session.refreshToken.isEmpty())
        return std::nullopt;
    return entry;
}

void SessionKeeper::restore(const QString &profileUid)
{
    // A profile that has noted no session and holds no account has never kept one here, nor
    // under an earlier version: nothing in the keychain is its own to restore or to remove. The
    // keychain, and the libraries that reach it, are left alone until a sign-in needs them.
    if (!SessionMark::read() && profileUid.isEmpty()) {
        QTimer::singleShot(0, this, &SessionKeeper::restoreFinished);
        return;
    }
    m_entry.read(this, [this, profileUid](const Result<std::optional<QByteArray>> &found) {
        if (!found.ok()) {
            cannotUse(Step::start, found.error());
            emit restoreFinished();
            return;
        }
        m_stored = found.value();
        const auto entry = found.value() ? decode(*found.value()) : std::nullopt;
        if (found.value() && !entry)
            qCDebug(debugLog, "The kept session cannot be read; it is removed.");
        if (!found.value() && !SessionMark::read() && !profileUid.isEmpty())
            takeOverSharedEntry(profileUid);
        else
            use(entry, profileUid);
    });
}

bool SessionKeeper::isCurrent(const KeptEntry &entry, const std::optional<SessionMark> &mark,
                              const QString &profileUid)
{
    const QString &uid = entry.session.user.uid;
    if (!entry.markNumber.isEmpty())
        return mark && mark->uid == uid && mark->number == entry.markNumber;
    // An earlier version's, from before the marks: good only where nothing has been noted since.
    return !mark && !profileUid.isEmpty() && uid == profileUid;
}

void SessionKeeper::takeOverSharedEntry(const QString &profileUid)
{
    m_sharedEntry.read(this, [this, profileUid](const Result<std::optional<QByteArray>> &found) {
        const auto entry = found.ok() && found.value() ? decode(*found.value()) : std::nullopt;
        if (!entry || !isCurrent(*entry, std::nullopt, profileUid)) {
            use(std::nullopt, profileUid); // another profile's, or nobody's
            return;
        }
        qCDebug(debugLog, "The session kept for every profile is now this profile's own.");
        // Removed first: should the app stop in between, the session is lost, never shared.
        m_sharedEntry.remove(this, [this, profileUid, entry](const Result<Done> &removed) {
            use(removed.ok() ? entry : std::nullopt, profileUid);
        });
    });
}

void SessionKeeper::use(const std::optional<KeptEntry> &entry, const QString &profileUid)
{
    const auto mark = SessionMark::read();
    if (entry && !isCurrent(*entry, mark, profileUid)) {
        qCDebug(debugLog,
                "The kept session is not the one signed in on this profile: its account signed "
                "out, or another signed in, since it was kept. It is removed, not restored.");
    } else if (entry && !m_auth.currentUser()) {
        qCDebug(debugLog, "The kept session is restored.");
        // An earlier version's entry gets a mark of its own when it is kept again.
        if (!entry->markNumber.isEmpty())
            m_marked = mark;
        m_auth.restoreSession(entry->session);
        emit restoreFinished();
        return;
    }
    keep(); // the entry follows the present session, or its absence
    emit restoreFinished();
}

void SessionKeeper::markSession(const std::optional<KeptSession> &session)
{
    if (session ? m_marked && m_marked->uid == session->user.uid
                : SessionMark::read().value_or(SessionMark {}).uid.isEmpty())
        return; // the same session with a new refresh token; or nobody, still
    const QString uid = session ? session->user.uid : QString();
    const Result<SessionMark> noted = SessionMark::note(uid);
    if (noted.ok()) {
        m_marked = noted.value();
        return;
    }
    // Unmarked, the session is not kept: no entry could ever be restored under a mark that the
    // store does not hold.
    m_marked = SessionMark { uid, {} };
    qCDebug(debugLog).noquote()
        << (session ? QStringLiteral("The sign-in could not be noted on this device (%1); it "
                                     "lasts until the app quits.")
                    : QStringLiteral("The sign-out could not be noted on this device (%1); the "
                                     "kept session is removed from the keychain all the same."))
               .arg(noted.error().toString());
}

void SessionKeeper::keep()
{
    if (m_busy)
        return; // after the write on its way, kept() looks again
    const auto session = m_auth.keptSession();
    const bool marked
        = session && m_marked && m_marked->uid == session->user.uid && !m_marked->number.isEmpty();
    const std::optional<QByteArray> wanted
        = marked ? std::optional(encode({ *session, m_marked->number })) : std::nullopt;
    // Nothing known of the keychain and nothing kept in this run: whatever it holds is the
    // mark's to judge at the next start.
    if ((m_stored && *m_stored == wanted) || (!m_stored && !wanted && !m_marked))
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
        cannotUse(secret ? Step::signIn : Step::signOut, result.error());
        return;
    }
    m_stored = secret;
    keep(); // the session may have changed meanwhile
}

void SessionKeeper::cannotUse(Step step, const ServiceError &error)
{
    // A keychain that failed would only fail again, or ask again: nothing more is written to it.
    m_usable = false;
    const unsigned bit = 1U << static_cast<unsigned>(step);
    if ((std::exchange(m_told, m_told | bit) & bit) != 0)
        return; // once for each step is enough
    const QString cause = error.code + QStringLiteral(": ") + error.message;
    switch (step) {
    case Step::start:
        qCDebug(debugLog).noquote() << "The system keychain cannot be used at start (" + cause
                + "): the app starts signed out, and a sign-in lasts until it quits. A session "
                  "kept there comes back at a start that can use it, unless it signs out first.";
        break;
    case Step::signIn:
        qCDebug(debugLog).noquote() << "The system keychain cannot be used (" + cause
                + "): this sign-in lasts until the app quits.";
        break;
    case Step::signOut:
        qCDebug(debugLog).noquote() << "The system keychain cannot be used (" + cause
                + "): the kept session stays in it for now, but this device has noted the "
                  "sign-out, so that session is never restored, and it is removed at a start "
                  "that can use the keychain.";
        break;
    }
}

} // namespace mensurio
