#pragma once

// The cloud clients' calls as a test makes them: each one waits in an event loop of its own for
// its completion, whatever transport the clients use.

#include "services/auth_client.h"
#include "services/document_store.h"
#include "services/result.h"
#include "support/event_loop.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace mensurio::testing {

using namespace std::chrono_literals;

// The call's outcome. A call that has not completed after 30 s is a hang, which fails the test
// instead of stopping the suite.
template<typename T, typename Call> Result<T> await(Call call)
{
    if (auto outcome = awaitOutcome<T>(std::move(call), 30s))
        return *std::move(outcome);
    ADD_FAILURE() << "the call did not complete within 30 s";
    return ServiceError { "test", "hang", "no completion" };
}

inline Result<UserCredential> signUp(AuthClient &auth, const QString &email,
                                     const QString &password = "secret-123")
{
    return await<UserCredential>([&](QObject *context, Completion<UserCredential> done) {
        auth.createUserWithEmailAndPassword(email, password, context, std::move(done));
    });
}

inline Result<UserCredential> signIn(AuthClient &auth, const QString &email,
                                     const QString &password = "secret-123")
{
    return await<UserCredential>([&](QObject *context, Completion<UserCredential> done) {
        auth.signInWithEmailAndPassword(email, password, context, std::move(done));
    });
}

inline Result<AccountDetails> reload(AuthClient &auth)
{
    return await<AccountDetails>([&](QObject *context, Completion<AccountDetails> done) {
        auth.reload(context, std::move(done));
    });
}

inline Result<QString> freshToken(AuthClient &auth)
{
    return await<QString>([&](QObject *context, Completion<QString> done) {
        auth.idToken(true, context, std::move(done));
    });
}

// The calls on a user's document, users/<uid>.
inline Result<DocumentSnapshot> readUser(DocumentStore &store, const QString &uid)
{
    return await<DocumentSnapshot>([&](QObject *context, Completion<DocumentSnapshot> done) {
        store.collection("users").doc(uid).get(context, std::move(done));
    });
}

inline Result<Done> writeUser(DocumentStore &store, const QString &uid, const QVariantMap &fields)
{
    return await<Done>([&](QObject *context, Completion<Done> done) {
        store.collection("users").doc(uid).set(fields, context, std::move(done));
    });
}

inline Result<Done> removeUser(DocumentStore &store, const QString &uid)
{
    return await<Done>([&](QObject *context, Completion<Done> done) {
        store.collection("users").doc(uid).remove(context, std::move(done));
    });
}

// The calls above as members of a fixture that holds the clients as `auth` and `store`, over
// whichever transport it gives them.
template<typename Fixture> class ClientCalls
{
public:
    Result<UserCredential> signUp(const QString &email = "a@example.com",
                                  const QString &password = "secret-123")
    {
        return testing::signUp(clients().auth, email, password);
    }
    Result<UserCredential> signIn(const QString &email = "a@example.com",
                                  const QString &password = "secret-123")
    {
        return testing::signIn(clients().auth, email, password);
    }
    Result<DocumentSnapshot> get(const QString &uid) { return readUser(clients().store, uid); }
    Result<Done> set(const QString &uid, const QVariantMap &fields)
    {
        return writeUser(clients().store, uid, fields);
    }
    Result<Done> remove(const QString &uid) { return removeUser(clients().store, uid); }

private:
    Fixture &clients() { return static_cast<Fixture &>(*this); }
};

} // namespace mensurio::testing
