#include "auth_client.h"

#include "ascii_word.h"
#include "error_codes.h"
#include "id_token.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <memory>
#include <utility>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

constexpr auto refreshRetry = 30s; // after a refresh that found no network
const QByteArray jsonContent = "application/json";
const QByteArray formContent = "application/x-www-form-urlencoded";

QJsonObject jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Whether a text the service answered is a token: base64 in either alphabet, with its padding,
// and the dots of a JWT. Tokens go into headers and bodies as they are, so a token holding
// anything else (a line break and a header of the server's choice) is none.
bool isToken(const QString &text)
{
    return isAsciiWord(text, QLatin1StringView("-_+/=."));
}

// The outcome of a call whose answer is a JSON object, before what the object says: any other
// answer with a success status is not the service's.
Result<Done> acknowledgement(const HttpResponse &response)
{
    if (!response.isSuccess())
        return authError(response);
    if (!QJsonDocument::fromJson(response.body).isObject())
        return authErrorWithCode(authCode::internalError);
    return Done {};
}

// Whether the service's answer to a lookup means the session is over, as the official clients
// take it: the account is gone or disabled, or its tokens are no longer good.
bool endsSession(const ServiceError &error)
{
    return isOneOf(error.code,
                   { authCode::userNotFound, authCode::userDisabled, authCode::userTokenExpired,
                     authCode::invalidRefreshToken });
}

// The account in a lookup's answer, or the error it amounts to.
Result<AccountDetails> accountDetailsOf(const HttpResponse &response)
{
    if (Result<Done> answered = acknowledgement(response); !answered.ok())
        return answered.error();
    const auto users
        = QJsonDocument::fromJson(response.body).object().value(QLatin1String("users")).toArray();
    const QJsonObject user = users.at(0).toObject();
    // The service says an account is gone with USER_NOT_FOUND; a success that names no account
    // is no answer of its (a proxy's, a portal's), and must not end the session, as in the
    // official clients.
    if (user.value(QLatin1String("localId")).toString().isEmpty())
        return authErrorWithCode(authCode::internalError);
    if (user.value(QLatin1String("disabled")).toBool())
        return authErrorWithCode(authCode::userDisabled);
    AccountDetails details { { user.value(QLatin1String("localId")).toString(),
                               user.value(QLatin1String("email")).toString() },
                             std::nullopt };
    // Milliseconds since 1970, as a text.
    bool isNumber = false;
    const qint64 createdAt
        = user.value(QLatin1String("createdAt")).toString().toLongLong(&isNumber);
    if (isNumber && createdAt > 0)
        details.createdAt.emplace(std::chrono::milliseconds(createdAt));
    return details;
}

// When an ID token that arrived now, with the lifetime the service gave it, is due for its
// refresh.
RefreshDue refreshDueOf(const QString &idToken, const QString &expiresIn)
{
    const auto claims = claimsOf(idToken);
    return RefreshDue(refreshDelayFor(expiresIn, claims ? claims->lifetime : std::nullopt));
}

// Whether the service refused the ID token a call was sent with: one past its time, or one it no
// longer takes. A refreshed token may still be good; the refresh tells whether it is.
bool refusesIdToken(const HttpResponse &response)
{
    if (response.isSuccess() || !response.isAnswered())
        return false;
    const QString code = authError(response).code;
    return isOneOf(code, { authCode::userTokenExpired, authCode::invalidUserToken });
}

} // namespace

AuthClient::AuthClient(CloudConfig config, Transport &transport, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_transport(transport)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AuthClient::refreshToken);
}

void AuthClient::signInWithEmailAndPassword(const QString &email, const QString &password,
                                            QObject *context, Completion<UserCredential> done)
{
    startSession(QStringLiteral("accounts:signInWithPassword"), email, password, context,
                 std::move(done));
}

void AuthClient::createUserWithEmailAndPassword(const QString &email, const QString &password,
                                                QObject *context, Completion<UserCredential> done)
{
    startSession(QStringLiteral("accounts:signUp"), email, password, context, std::move(done));
}

void AuthClient::startSession(const QString &method, const QString &email, const QString &password,
                              QObject *context, Completion<UserCredential> done)
{
    const QJsonObject request { { QStringLiteral("email"), email },
                                { QStringLiteral("password"), password },
                                { QStringLiteral("returnSecureToken"), true } };
    // The answer is taken even when the caller has gone: the service has signed the user in.
    post(m_config.identityToolkitUrl(method), jsonContent, jsonBody(request), this,
         [this, caller = QPointer<QObject>(context),
          done = std::move(done)](const HttpResponse &response) {
             const auto answer = jsonOf(response.body);
             Session session { { answer.value(QLatin1String("localId")).toString(),
                                 answer.value(QLatin1String("email")).toString() },
                               answer.value(QLatin1String("idToken")).toString(),
                               answer.value(QLatin1String("refreshToken")).toString(),
                               refreshDueOf(answer.value(QLatin1String("idToken")).toString(),
                                            answer.value(QLatin1String("expiresIn")).toString()) };
             std::optional<Result<UserCredential>> result;
             if (!response.isSuccess())
                 result.emplace(authError(response));
             else if (session.user.uid.isEmpty() || !isToken(session.idToken)
                      || !isToken(session.refreshToken))
                 result.emplace(authErrorWithCode(authCode::internalError));
             else
                 result.emplace(UserCredential { session.user });
             if (result->ok())
                 setSession(std::move(session));
             if (caller)
                 done(*result);
         });
}

std::optional<User> AuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void AuthClient::signOut()
{
    if (m_session)
        setSession(std::nullopt);
}

std::optional<KeptSession> AuthClient::keptSession() const
{
    if (!m_session || !m_session->confirmed)
        return std::nullopt;
    return KeptSession { m_session->user, m_session->refreshToken };
}

void AuthClient::restoreSession(const KeptSession &kept)
{
    // No ID token yet: the first call that needs one fetches it.
    setSession(Session { kept.user, {}, kept.refreshToken, {}, true });
}

void AuthClient::confirmSession()
{
    if (!m_session || std::exchange(m_session->confirmed, true))
        return;
    emit keptSessionChanged();
}

void AuthClient::setSession(std::optional<Session> session)
{
    const bool ended = m_session && !session;
    m_session = std::move(session);
    ++m_sessionNumber;
    // Requests waiting for the old session's token have no session left to be served by.
    finishTokenRequests(authErrorWithCode(authCode::noCurrentUser));
    scheduleRefresh();
    emit userChanged();
    emit keptSessionChanged();
    if (ended)
        emit sessionEnded();
}

void AuthClient::scheduleRefresh()
{
    if (!m_session || m_session->idToken.isEmpty()) {
        m_refreshTimer.stop();
        return;
    }
    m_refreshTimer.start(m_session->refreshDue.remaining());
}

void AuthClient::idToken(bool forceRefresh, QObject *context, Completion<QString> done)
{
    if (!m_session) {
        completeLater<QString>(context, std::move(done),
                               authErrorWithCode(authCode::noCurrentUser));
        return;
    }
    if (!forceRefresh && !m_session->idToken.isEmpty() && !m_session->refreshDue.hasPassed()) {
        completeLater<QString>(context, std::move(done), m_session->idToken);
        return;
    }
    if (!m_session->pausedUntil.hasExpired()) {
        completeLater<QString>(context, std::move(done), m_session->pauseReason);
        return;
    }
    m_tokenRequests.push_back({ context, std::move(done) });
    refreshToken();
}

void AuthClient::refreshToken()
{
    if (!m_session || m_session->refreshing)
        return;
    m_session->refreshing = true;
    m_session->pausedUntil = QDeadlineTimer(); // asked again: whatever it answers holds
    const QByteArray body = "grant_type=refresh_token&refresh_token="
        + QUrl::toPercentEncoding(m_session->refreshToken);
    post(m_config.secureTokenUrl(), formContent, body, this,
         [this, sessionNumber = m_sessionNumber](const HttpResponse &response) {
             if (sessionNumber != m_sessionNumber)
                 return;
             m_session->refreshing = false;
             const auto answer = jsonOf(response.body);
             const QString idToken = answer.value(QLatin1String("id_token")).toString();
             const QString refreshToken = answer.value(QLatin1String("refresh_token")).toString();
             const auto claims = claimsOf(idToken);
             const bool tokens = response.isSuccess() && isToken(idToken) && isToken(refreshToken)
                 && claims.has_value();
             if (tokens && claims->uid != m_session->user.uid) {
                 // The refresh token is another account's (a kept session put together from two):
                 // nothing of this session can be used, and it must not be kept.
                 endRefusedSession(authErrorWithCode(authCode::userMismatch));
             } else if (tokens) {
                 m_session->idToken = idToken;
                 const bool newRefreshToken
                     = std::exchange(m_session->refreshToken, refreshToken) != refreshToken;
                 m_session->refreshDue
                     = refreshDueOf(idToken, answer.value(QLatin1String("expires_in")).toString());
                 scheduleRefresh();
                 emit userChanged();
                 if (newRefreshToken)
                     emit keptSessionChanged();
                 finishTokenRequests(idToken);
             } else if (!response.isAnswered()) {
                 m_refreshTimer.start(refreshRetry);
                 finishTokenRequests(authError(response));
             } else if (response.isSuccess()) {
                 finishTokenRequests(authErrorWithCode(authCode::internalError));
             } else if (const auto error = authError(response);
                        error.code == authCode::invalidRefreshToken) {
                 explainRefusedRefresh(error);
             } else if (response.status >= 500 || response.status == 429) {
                 // The service's trouble: the session may recover, and is tried again when
                 // the service says it may be.
                 if (response.retryAfter && response.retryAfter->count() > 0) {
                     m_session->pausedUntil = QDeadlineTimer(*response.retryAfter);
                     m_session->pauseReason = error;
                     m_refreshTimer.start(*response.retryAfter);
                 }
                 finishTokenRequests(error);
             } else {
                 endRefusedSession(error);
             }
         });
}

void AuthClient::endRefusedSession(const ServiceError &error)
{
    emit sessionRefused(m_session->user, error);
    const quint64 sessionNumber = m_sessionNumber;
    finishTokenRequests(error); // the refusal itself, not the "no-current-user" of an ended one
    if (sessionNumber == m_sessionNumber && m_session) // unless a caller has ended it already
        setSession(std::nullopt);
}

void AuthClient::explainRefusedRefresh(const ServiceError &refusal)
{
    // The Authentication emulator refuses the refresh of a deleted account as an invalid refresh
    // token, where the service answers USER_NOT_FOUND; looking the account up with the last ID
    // token tells them apart. A restored session has none yet, so the refusal stands as it is.
    if (m_session->idToken.isEmpty()) {
        endRefusedSession(refusal);
        return;
    }
    m_session->refreshing = true;
    const QJsonObject request { { QStringLiteral("idToken"), m_session->idToken } };
    post(m_config.identityToolkitUrl(QStringLiteral("accounts:lookup")), jsonContent,
         jsonBody(request), this,
         [this, sessionNumber = m_sessionNumber](const HttpResponse &response) {
             if (sessionNumber != m_sessionNumber)
                 return;
             m_session->refreshing = false;
             const auto lookupError
                 = response.isSuccess() ? std::nullopt : std::optional(authError(response));
             const bool deleted = lookupError && lookupError->code == authCode::userNotFound;
             endRefusedSession(deleted ? *lookupError
                                       : authErrorWithCode(authCode::invalidUserToken));
         });
}

void AuthClient::finishTokenRequests(const Result<QString> &result)
{
    auto requests = std::exchange(m_tokenRequests, {});
    for (auto &request : requests) {
        if (request.context)
            request.done(result);
    }
}

void AuthClient::reload(QObject *context, Completion<AccountDetails> done)
{
    postIdToken<AccountDetails>(QStringLiteral("accounts:lookup"), context, std::move(done),
                                [this](const HttpResponse &response, quint64 sessionNumber) {
                                    Result<AccountDetails> found = accountDetailsOf(response);
                                    if (sessionNumber != m_sessionNumber || !m_session)
                                        return found;
                                    if (found.ok()) {
                                        m_session->user.email = found.value().user.email;
                                        emit userChanged();
                                    } else if (endsSession(found.error())) {
                                        endRefusedSession(found.error());
                                    }
                                    return found;
                                });
}

void AuthClient::sendPasswordResetEmail(const QString &email, QObject *context,
                                        Completion<Done> done)
{
    const QJsonObject request { { QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET") },
                                { QStringLiteral("email"), email } };
    post(m_config.identityToolkitUrl(QStringLiteral("accounts:sendOobCode")), jsonContent,
         jsonBody(request), context, [done = std::move(done)](const HttpResponse &response) {
             done(acknowledgement(response));
         });
}

void AuthClient::deleteCurrentUser(QObject *context, Completion<Done> done)
{
    postIdToken<Done>(QStringLiteral("accounts:delete"), context, std::move(done),
                      [this](const HttpResponse &response, quint64 sessionNumber) {
                          Result<Done> result = acknowledgement(response);
                          if (!result.ok() && result.error().code == authCode::userNotFound)
                              result = Done {};
                          if (result.ok() && sessionNumber == m_sessionNumber && m_session)
                              setSession(std::nullopt);
                          return result;
                      });
}

template<typename T>
void AuthClient::postIdToken(const QString &method, QObject *context, Completion<T> done,
                             AnswerHandler<T> answered, bool tokenRefreshed)
{
    idToken(tokenRefreshed, this,
            [this, method, caller = QPointer<QObject>(context), done = std::move(done),
             answered = std::move(answered), tokenRefreshed](const Result<QString> &token) {
                if (!token.ok()) {
                    if (caller)
                        done(token.error());
                    return;
                }
                const QJsonObject request { { QStringLiteral("idToken"), token.value() } };
                // The answer is taken even when the caller has gone: it may change the session.
                post(m_config.identityToolkitUrl(method), jsonContent, jsonBody(request), this,
                     [this, method, caller, done, answered, tokenRefreshed,
                      sessionNumber = m_sessionNumber](const HttpResponse &response) {
                         // The service's clock may have ended the token before this machine's
                         // did: a refreshed one tells, not this refusal.
                         if (!tokenRefreshed && sessionNumber == m_sessionNumber && m_session
                             && refusesIdToken(response)) {
                             postIdToken<T>(method, caller, done, answered, true);
                             return;
                         }
                         const Result<T> result = answered(response, sessionNumber);
                         if (caller)
                             done(result);
                     });
            });
}

void AuthClient::userChanges(QObject *owner, UserHandler handler)
{
    // The subscription is a child of its owner, so it ends with it; events before the first
    // call are left out, since that call brings the state they led to.
    struct Subscription
    {
        UserHandler handler;
        bool started = false;
    };
    auto *lifetime = new QObject(owner);
    auto subscription = std::make_shared<Subscription>(Subscription { std::move(handler) });
    const QPointer<AuthClient> client(this);
    connect(this, &AuthClient::userChanged, lifetime, [client, subscription] {
        if (subscription->started)
            subscription->handler(client->currentUser());
    });
    QTimer::singleShot(0, lifetime, [client, subscription] {
        if (!client)
            return;
        subscription->started = true;
        subscription->handler(client->currentUser());
    });
}

void AuthClient::post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                      QObject *context, Transport::Handler handler)
{
    m_transport.send("POST", url, { { "Content-Type", contentType } }, body, context,
                     std::move(handler));
}

} // namespace mensurio
