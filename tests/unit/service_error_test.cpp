/*
 * Checks how authError and storeError turn an HttpResponse into a ServiceError with a stable code
 * and a readable message. Responses are built in memory by the helpers, so no network is involved.
 * Each mapping test walks a table of responses and expected codes, covering answers with a usable
 * body, answers without one and failed requests. The remaining tests fix the one-line text that
 * toString gives.
 */
#include "services/service_error.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;

HttpResponse answer(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// The tests set no status or body for these, so the kind of failure is what has to decide the
// code.
HttpResponse failed(Failure failure)
{
    return HttpResponse::failedWith(failure);
}

// The message is pasted into the JSON without escaping, so it must not contain quotes or
// backslashes.
QByteArray identityToolkitError(const char *message)
{
    return QByteArray(R"({"error":{"code":400,"message":")") + message + R"(","errors":[]}})";
}

TEST(ServiceError, MapsIdentityToolkitAnswersToClientCodes)
{
    struct Case
    {
        HttpResponse response;
        const char *code;
        const char *message; // empty: the code's usual message
    };
    // Text after " : " replaces the usual message, so "WEAK_PASSWORD : Password should..." gives
    // the code weak-password and the message "Password should...". A code without a mapping of its
    // own is put in lower case with hyphens: SOME_NEW_CODE becomes some-new-code. A body that is
    // not JSON falls back to internal-error.
    const std::vector<Case> cases = {
        { answer(400, identityToolkitError("EMAIL_EXISTS")), "email-already-in-use", "" },
        { answer(400,
                 identityToolkitError("WEAK_PASSWORD : Password should be at least 6 characters")),
          "weak-password", "Password should be at least 6 characters" },
        { answer(400, identityToolkitError("EMAIL_NOT_FOUND")), "user-not-found", "" },
        { answer(400, identityToolkitError("INVALID_PASSWORD")), "wrong-password", "" },
        { answer(400, identityToolkitError("INVALID_LOGIN_CREDENTIALS")), "invalid-credential",
          "" },
        { answer(400, identityToolkitError("USER_DISABLED")), "user-disabled", "" },
        { answer(400, identityToolkitError("TOO_MANY_ATTEMPTS_TRY_LATER : Try again later.")),
          "too-many-requests", "Try again later." },
        { answer(400, identityToolkitError("INVALID_EMAIL")), "invalid-email", "" },
        { answer(400, identityToolkitError("CREDENTIAL_TOO_OLD_LOGIN_AGAIN")),
          "requires-recent-login", "" },
        { answer(400, identityToolkitError("SOME_NEW_CODE")), "some-new-code", "" },
        { answer(500, "<html>bad gateway</html>"), "internal-error", "" },
        // A message without a usable code says nothing a caller could tell apart.
        { answer(400, identityToolkitError(" : Something went wrong")), "internal-error", "" },
        { answer(400, identityToolkitError("Something went wrong.")), "internal-error", "" },
        { failed(Failure::unreachable), "network-request-failed", "" },
        { failed(Failure::timedOut), "network-request-failed", "" },
        { failed(Failure::redirected), "network-request-failed", "" },
        { failed(Failure::tooLarge), "network-request-failed", "" },
        { failed(Failure::broken), "network-request-failed", "" },
    };
    for (const auto &[response, code, message] : cases) {
        const ServiceError error = authError(response);
        // The body is printed to tell which row failed; for a failed request it may say nothing.
        EXPECT_EQ(error.code, QLatin1String(code)) << response.body.constData();
        EXPECT_TRUE(error.isAuthError());
        // A row with an empty message still requires some text, so no code in the table leaves the
        // user without an explanation.
        EXPECT_FALSE(error.message.isEmpty());
        if (*message != '\0') {
            EXPECT_EQ(error.message, QLatin1String(message));
        }
    }
}

TEST(ServiceError, TextFormNamesTheServiceAndTheCode)
{
    // The answer has a code but no text of its own, so the sentence after the brackets is the
    // usual one for that code.
    const auto error = authError(answer(400, identityToolkitError("USER_DISABLED")));
    EXPECT_EQ(error.toString(),
              QStringLiteral("[auth/user-disabled] The user account has been disabled by an "
                             "administrator."));
}

TEST(ServiceError, MapsFirestoreAnswersToStoreCodes)
{
    // Where the body has no usable status, the HTTP status still gives a code: 503 with an empty
    // body or an empty "status" is unavailable, and 403 with "not allowed!" is permission-denied.
    // A timeout gets deadline-exceeded here, while authError counts it among the network failures.
    const std::vector<std::pair<HttpResponse, const char *>> cases = {
        { answer(
              403,
              R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})"),
          "permission-denied" },
        { answer(503, R"({"error":{"code":503,"message":"down","status":"UNAVAILABLE"}})"),
          "unavailable" },
        { answer(503, ""), "unavailable" },
        { answer(503, R"({"error":{"code":503,"message":"down","status":""}})"), "unavailable" },
        { answer(403, R"({"error":{"code":403,"message":"no","status":"not allowed!"}})"),
          "permission-denied" },
        { answer(401, ""), "unauthenticated" },
        { answer(502, "bad gateway"), "internal" },
        { failed(Failure::unreachable), "unavailable" },
        { failed(Failure::redirected), "unavailable" },
        { failed(Failure::tooLarge), "unavailable" },
        { failed(Failure::broken), "unavailable" },
        { failed(Failure::timedOut), "deadline-exceeded" },
    };
    for (const auto &[response, code] : cases) {
        const ServiceError error = storeError(response);
        EXPECT_EQ(error.code, QLatin1String(code)) << response.body.constData();
        EXPECT_FALSE(error.isAuthError());
        // For the code unavailable the text has to start with "[firestore/unavailable] ",
        // including the space before the message.
        EXPECT_TRUE(error.toString().startsWith(QStringLiteral("[firestore/") + code + "] "));
    }
}

// The emulator's own refusal, as it answers a read its rules do not allow.
TEST(ServiceError, AStoreErrorsMessageIsOneLine)
{
    // In the raw string "\n" is a backslash and an n, which the JSON parser turns into a real
    // newline. That newline leads the message and has to be gone from the text form.
    const auto error = storeError(answer(
        403,
        R"({"error":{"code":403,"message":"\nfalse for 'get' @ L28, false for 'get' @ L37","status":"PERMISSION_DENIED"}})"));
    EXPECT_EQ(error.toString(),
              "[firestore/permission-denied] false for 'get' @ L28, false for 'get' @ L37");
}

} // namespace
} // namespace mensurio
