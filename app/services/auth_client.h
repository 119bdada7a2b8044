#pragma once

#include "cloud_config.h"
#include "result.h"
#include "token_lifetime.h"
#include "transport.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

namespace mensurio {

struct User
{
    QString uid;
    QString email;

    friend bool operator==(const User &, const User &) = default;
};

struct UserCredential
{
    std::optional<User> user;
};

// What the service knows of the signed-in account beyond the user.
struct AccountDetails
{
    User user;
    // When the account was made, if the service says.
    std::optional<std::chrono::sys_time<std::chrono::milliseconds>> createdAt;
};

// What restores a session after a restart: the user and the refresh token, from which a new ID
// token is fetched when a call first needs one. It is a secret, for the system keychain only.
struct KeptSession
{
    User user;
    QString refreshToken;

    friend bool operator==(const KeptSession &, const KeptSession &) = default;
};

// E-mail and password accounts at the Identity Toolkit and Secure Token REST APIs. Calls
// complete on this object's thread; a completion whose context object is gone is dropped. The
// session lives in memory; keptSession() and restoreSession() let it outlast the process, and
// writing it anywhere is the caller's business. A refresh or a reload that the service refuses
// (the account disabled or deleted, the token expired or revoked) ends the session, as the
// official clients do; so does a refreshed ID token that names another user than the session's.
// An ID token is refreshed before it is sent once its time is up by either clock (see
// RefreshDue), and a call whose ID token the service still calls expired or invalid is sent once
// more with a refreshed one: only the refresh can say that the session is over.
class AuthClient : public QObject
{
    Q_OBJECT

public:
    using UserHandler = std::function<void(const std::optional<User> &)>;

    AuthClient(CloudConfig config, Transport &transport, QObject *parent = nullptr);

    void signInWithEmailAndPassword(const QString &email, const QString &password, QObject *context,
                                    Completion<UserCredential> done);
    // Creates the account and signs it in.
    void createUserWithEmailAndPassword(const QString &email, const QString &password,
                                        QObject *context, Completion<UserCredential> done);
    std::optional<User> currentUser() const;
    // Refreshes the current user from the service and gives what it knows of the account; tells
    // the user-change subscribers on success.
    void reload(QObject *context, Completion<AccountDetails> done);
    void signOut();
    // Asks the service to e-mail the address a link that sets a new password. New projects
    // answer alike whether or not the address has an account; older ones say "user-not-found".
    void sendPasswordResetEmail(const QString &email, QObject *context, Completion<Done> done);
    // Deletes the signed-in account at the service, then ends its session as a sign-out does.
    // The service wants a recent sign-in for it ("requires-recent-login" otherwise). An account
    // that is gone already counts as deleted: the answer to a first request may have been lost,
    // and the request sent again.
    void deleteCurrentUser(QObject *context, Completion<Done> done);

    // Calls the handler with the present user soon after this call (not inside it), then at
    // every sign-in, sign-out, token change and successful reload, until owner is destroyed.
    void userChanges(QObject *owner, UserHandler handler);

    // The present session's user and refresh token, if there is a session worth keeping across
    // restarts: a restored one, or one whose account step has confirmed it.
    std::optional<KeptSession> keptSession() const;
    // Starts the kept session as the current one, as a sign-in does; its first call fetches an ID
    // token with the refresh token.
    void restoreSession(const KeptSession &kept);
    // The account step that signed in has finished (the user's document and profile are in
    // place), so the session is worth keeping. Until then a sign-in or sign-up lasts only while
    // the app runs: one cut short must not come back at the next start without its document.
    void confirmSession();

    // The current user's ID token for a request, refreshed first when its refresh is due (five
    // minutes before it expires) or when forceRefresh is set. A refused refresh fails with the
    // account's state: "user-disabled", "user-not-found", "user-token-expired"; a refreshed
    // token of another user with "user-mismatch".
    void idToken(bool forceRefresh, QObject *context, Completion<QString> done);

signals:
    void userChanged();
    // What keptSession() returns has changed: a sign-in, a sign-out, a new refresh token.
    void keptSessionChanged();
    // Nobody is signed in any more: a sign-out, a deletion or a refused session.
    void sessionEnded();
    // The service refused the user's session (the account gone or disabled, its token expired or
    // revoked), so it ends.
    void sessionRefused(const mensurio::User &user, const mensurio::ServiceError &error);

private:
    struct Session
    {
        User user;
        QString idToken;
        QString refreshToken;
        RefreshDue refreshDue; // the ID token is used until then (see refreshDelayFor)
        bool confirmed = false; // see confirmSession()
        // A refresh of this session's token is on its way. It belongs to the session, so that
        // a new session never waits for the answer of one that has ended.
        bool refreshing = false;
        // A service that asked for a pause (Retry-After) is not asked again before it ends:
        // token requests until then meet the refusal that asked for it.
        QDeadlineTimer pausedUntil {};
        ServiceError pauseReason {};
    };
    struct TokenRequest
    {
        QPointer<QObject> context;
        Completion<QString> done;
    };

    void startSession(const QString &method, const QString &email, const QString &password,
                      QObject *context, Completion<UserCredential> done);
    void setSession(std::optional<Session> session);
    void refreshToken();
    void explainRefusedRefresh(const ServiceError &refusal);
    // Tells of the refusal, hands it to the waiting requests, then ends the session.
    void endRefusedSession(const ServiceError &error);
    void finishTokenRequests(const Result<QString> &result);
    void scheduleRefresh();
    void post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
              QObject *context, Transport::Handler handler);
    // Sends the current ID token to an Identity Toolkit method; answered makes the outcome of the
    // answer, given the number of the session the call was made in. A failure to get the token
    // is the outcome as it is. A token the service refuses as expired or invalid is refreshed and
    // the call sent again, once (tokenRefreshed).
    template<typename T>
    using AnswerHandler = std::function<Result<T>(const HttpResponse &, quint64 sessionNumber)>;
    template<typename T>
    void postIdToken(const QString &method, QObject *context, Completion<T> done,
                     AnswerHandler<T> answered, bool tokenRefreshed = false);

    CloudConfig m_config;
    Transport &m_transport;
    std::optional<Session> m_session;
    quint64 m_sessionNumber = 0; // answers for an ended session change nothing
    std::vector<TokenRequest> m_tokenRequests; // waiting for the refresh in flight
    QTimer m_refreshTimer;
};

} // namespace mensurio
