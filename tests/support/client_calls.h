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

} // namespace mensurio::testing
