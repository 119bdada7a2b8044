/*
 * Checks how answers and transport failures turn into the codes and words of a ServiceError, how a
 * retry wait is read, and what a failed request leaves in the log. Small helpers build
 * HttpResponse values by hand, so no request is sent. Tables of these responses go through
 * authError for the account service and storeError for the document service, and the results are
 * compared with the expected code and, in places, the exact message. The log test captures Qt's
 * output through the process-wide message handler, which has to be put back before its checks run.
 */
#include "services/failure_log.h"
#include "services/service_error.h"
#include "support/qt_printers.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

using Failure = HttpResponse::Failure;

HttpResponse answer(int status, const QByteArray &body)
{
    // Only the status and the body are set; the failure, origin, certificate and wait keep their
    // defaults, and the helpers further down wrap a response to add one of them.
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse failed(Failure failure, QString detail = {})
{
    // The detail is for the log: "HTTP 407" given here appears in parentheses at the end of the
    // proxy line in the last test.
    return HttpResponse::failedWith(failure, std::move(detail));
}

QByteArray identityToolkitError(const char *message)
{
    // The message is spliced into the JSON unescaped, so it must hold no quote or backslash.
    // Starting from a QByteArray makes each + a concatenation; two plain character pointers cannot
    // be added.
    return QByteArray(R"({"error":{"code":400,"message":")") + message + R"(","errors":[]}})";
}

// The code is the part of the service's message before " : ", and the text after it, if there is
// some, becomes the error's message.
TEST(ServiceError, MapsIdentityToolkitAnswersToClientCodes)
{
    struct Case
    {
        HttpResponse response;
        const char *code;
        const char *message; // empty: the code's usual message
    };
    // Known codes are translated, as EMAIL_EXISTS to email-already-in-use. An unknown one is kept
    // in the client's spelling, SOME_NEW_CODE becoming some-new-code, so a caller can still tell
    // it apart. A body that is not JSON gives internal-error, while the transport failures listed
    // here share network-request-failed.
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
        // The body names the row that failed; rows made by failed() have none, so for them only
        // the codes in the output help.
        EXPECT_EQ(error.code, QLatin1String(code)) << response.body.constData();
        EXPECT_TRUE(error.isAuthError());
        // Holds for the rows without an expected text too: an error must not reach a person
        // without words.
        EXPECT_FALSE(error.message.isEmpty());
        // Looks at the first character, because comparing the pointer with "" would compare
        // addresses and not texts.
        if (*message != '\0') {
            EXPECT_EQ(error.message, QLatin1String(message));
        }
    }
}

TEST(ServiceError, TextFormNamesTheServiceAndTheCode)
{
    // USER_DISABLED comes without a text of its own, so the words after the bracket are the
    // client's usual ones for that code.
    const auto error = authError(answer(400, identityToolkitError("USER_DISABLED")));
    EXPECT_EQ(error.toString(),
              QStringLiteral("[auth/user-disabled] The user account has been disabled by an "
                             "administrator."));
}

TEST(ServiceError, MapsFirestoreAnswersToStoreCodes)
{
    // The status word in the body decides when it is usable. When it is empty or malformed, or
    // there is no body, the HTTP status does: 403 with "not allowed!" still gives
    // permission-denied, and a bare 401 gives unauthenticated. Of the transport failures listed,
    // only the timeout has a code of its own.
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
        // Only the prefix is compared, since the words after it differ from row to row.
        EXPECT_TRUE(error.toString().startsWith(QStringLiteral("[firestore/") + code + "] "));
    }
}

// The emulator's own refusal, as it answers a read its rules do not allow.
TEST(ServiceError, AStoreErrorsMessageIsOneLine)
{
    // In a raw string the \n stays two characters, which the JSON parser turns into a real line
    // break. That break at the front must be gone from the text form.
    const auto error = storeError(answer(
        403,
        R"({"error":{"code":403,"message":"\nfalse for 'get' @ L28, false for 'get' @ L37","status":"PERMISSION_DENIED"}})"));
    EXPECT_EQ(error.toString(),
              "[firestore/permission-denied] false for 'get' @ L28, false for 'get' @ L37");
}

HttpResponse withRetryAfter(HttpResponse response, std::chrono::seconds wait)
{
    // The response is taken by value, so the helper can wrap answer() in a table row and hand back
    // the changed copy.
    response.retryAfter = wait;
    return response;
}

HttpResponse unreachableAt(const char *origin)
{
    HttpResponse response = failed(Failure::unreachable);
    // The origin is what separates a local service that is not running from a missing connection:
    // the failure is the same in both.
    response.origin = QUrl(QLatin1String(origin));
    return response;
}

HttpResponse refusedCertificate(HttpResponse::CertificateProblem problem)
{
    HttpResponse response = failed(Failure::certificateRefused);
    // The failure says only that the certificate was refused; the reason travels in this separate
    // field, and the words depend on it.
    response.certificate = problem;
    return response;
}

// Each cause has words of its own, which a person can act on, where the codes leave the words to
// the client.
TEST(ServiceError, EachCauseHasItsOwnWords)
{
    using Problem = HttpResponse::CertificateProblem;
    // This answer has the same status, 400, as an ordinary refusal, and its message is prose
    // without a code in front. It must still give invalid-api-key and not the internal-error that
    // "Something went wrong." gets in the first table.
    const QByteArray refusedKey
        = R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.",)"
          R"("status":"INVALID_ARGUMENT","details":[{"reason":"API_KEY_INVALID"}]}})";
    // Many rows share network-request-failed, so only the exact message shows that the causes were
    // told apart. An IPv6 address keeps its brackets before the port, as in [::1]:9199. A public
    // host gets the same words as a response with no origin.
    const std::vector<std::tuple<HttpResponse, const char *, const char *>> cases = {
        { answer(400, refusedKey), "invalid-api-key",
          "The account service refuses this copy of Mensurio: its API key is not valid there." },
        { refusedCertificate(Problem::wrongHost), "network-request-failed",
          "The account service's certificate was refused: it is for another host." },
        { refusedCertificate(Problem::expired), "network-request-failed",
          "The account service's certificate was refused: it has expired." },
        { refusedCertificate(Problem::untrusted), "network-request-failed",
          "The account service's certificate was refused: no authority this system trusts has "
          "issued it." },
        { failed(Failure::unreachable), "network-request-failed",
          "The account service cannot be reached: there is no connection." },
        { unreachableAt("https://identitytoolkit.googleapis.com"), "network-request-failed",
          "The account service cannot be reached: there is no connection." },
        // Nobody listens on a loopback address: a local service, such as an emulator, is down.
        { unreachableAt("http://127.0.0.1:9099"), "network-request-failed",
          "The local account service is not running at 127.0.0.1:9099." },
        { unreachableAt("http://[::1]:9199"), "network-request-failed",
          "The local account service is not running at [::1]:9199." },
        { unreachableAt("http://localhost:9099"), "network-request-failed",
          "The local account service is not running at localhost:9099." },
        { failed(Failure::timedOut), "network-request-failed",
          "The account service did not answer in time." },
        { failed(Failure::tooLarge), "network-request-failed",
          "The account service sent an answer too large to take." },
        { failed(Failure::proxyRefused), "network-request-failed",
          "The network's proxy refused the way to the account service." },
        { failed(Failure::oldTls), "network-request-failed",
          "The account service offers only an old, unsafe version of TLS, which Mensurio "
          "refuses." },
        { answer(503, ""), "internal-error",
          "The account service failed (HTTP 503). Please try again later." },
        { withRetryAfter(answer(429, ""), std::chrono::seconds(30)), "too-many-requests",
          "The account service has had too many requests. Please try again in 30 seconds." },
    };
    for (const auto &[response, code, message] : cases) {
        const ServiceError error = authError(response);
        EXPECT_EQ(error.code, QLatin1String(code));
        EXPECT_EQ(error.message, QLatin1String(message));
    }
    // The same causes through storeError: the sentence names the document service instead of the
    // account service.
    EXPECT_EQ(storeError(failed(Failure::timedOut)).message,
              "The document service did not answer in time.");
    EXPECT_EQ(storeError(unreachableAt("http://127.0.0.1:8080")).message,
              "The local document service is not running at 127.0.0.1:8080.");
    // A known wait is added to the words as a second sentence, here 5 seconds.
    EXPECT_EQ(storeError(withRetryAfter(answer(503, ""), std::chrono::seconds(5))).message,
              "The server answered with HTTP status 503. Please try again in 5 seconds.");
}

TEST(RetryAfter, ReadsSecondsOrADateAndKeepsToADay)
{
    using std::chrono::seconds;
    // Zero seconds is a valid wait, while nullopt means the value gave none. 9999999999 does not
    // fit in 32 bits and must come out as the limit of 86400 seconds, one day, rather than wrap
    // around or be dropped. Blanks around the number are ignored.
    const std::vector<std::pair<QByteArray, std::optional<seconds>>> cases = {
        { "120", seconds(120) },
        { " 0 ", seconds(0) },
        { "9999999999", seconds(86400) },
        { "-5", std::nullopt },
        { "soon", std::nullopt },
        { "", std::nullopt },
        { "Wed, 21 Oct 2015 07:28:00 GMT", seconds(0) }, // a date gone by
    };
    for (const auto &[value, wait] : cases)
        EXPECT_EQ(retryAfterOf(value), wait) << value.constData();
    // The date form has whole seconds only, so the fraction of the current second is lost: at
    // 12:00:00.9 the text says 12:01:00, which is 59.1 seconds away.
    const QByteArray inAMinute = QDateTime::currentDateTimeUtc()
                                     .addSecs(60)
                                     .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                     .toLatin1();
    const auto wait = retryAfterOf(inAMinute);
    ASSERT_TRUE(wait.has_value()) << inAMinute.constData();
    // The lower bound leaves room for that lost fraction and for the time that passes between
    // making the text and reading it.
    EXPECT_GE(wait->count(), 58);
    EXPECT_LE(wait->count(), 60);
}

// The log line tells an administrator the cause: never the key, which travels in the query.
TEST(FailureLog, OneLineNamesTheCauseAndNoSecret)
{
    // The handler is a plain function pointer, so its lambda can capture nothing and needs a
    // static list. A static list outlives the test, hence the clear for a repeated run in the same
    // process.
    static QStringList lines;
    lines.clear();
    // While this handler is installed it takes every Qt message of the process, so an unrelated
    // one would also be counted below.
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &line) { lines << line; });
    // The key sits in the query, and the expected lines show the address without its query.
    const QUrl url(QStringLiteral(
        "https://identitytoolkit.googleapis.com/v1/accounts:signUp?key=AIzaSyTheKeyItself"));
    // Unlike the body in the test of the words, this one has no status, so the label in the log
    // line comes from the reason in its details.
    const QByteArray refusedKey
        = R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.",)"
          R"("details":[{"reason":"API_KEY_INVALID"}]}})";
    logFailure("POST", url, answer(400, refusedKey));
    logFailure("POST", url, refusedCertificate(HttpResponse::CertificateProblem::expired));
    logFailure("POST", url, withRetryAfter(answer(429, ""), std::chrono::seconds(7)));
    // Writes no line, so from here on the index trails the calls: the fifth call is lines[3].
    logFailure("POST", url, answer(400, identityToolkitError("EMAIL_EXISTS"))); // a refusal only
    // The server's words cannot start a line of their own.
    logFailure(
        "POST", url,
        answer(503,
               R"({"error":{"status":"UNAVAILABLE\nPOST / failed: forged","message":"down"}})"));
    // Nor act on the terminal or turn the line around: ESC, BEL and U+202E are shown escaped.
    logFailure("POST", url,
               answer(503,
                      "{\"error\":{\"status\":\"UNAVAILABLE\",\"message\":"
                      "\"\x1b[2Jgone\x07 \xe2\x80\xae"
                      "evil\"}}"));
    logFailure("POST", url, failed(Failure::proxyRefused, QStringLiteral("HTTP 407")));
    logFailure("POST", url, failed(Failure::oldTls));
    // Restored before the first check, because a failing ASSERT leaves the function at once and
    // later messages would then still go into the list.
    qInstallMessageHandler(previous);

    // Eight calls, one of them silent, make seven lines. This has to be an ASSERT, as the checks
    // below index the list.
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the service "
              "refused the API key (HTTP 400): API_KEY_INVALID: API key not valid. Please pass a "
              "valid API key.");
    // No HTTP status appears, since the connection ended before there was an answer.
    EXPECT_EQ(lines[1],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the "
              "server's certificate was refused: it has expired");
    // The wait shares the parentheses with the status, and the empty body leaves nothing to add
    // after them.
    EXPECT_EQ(lines[2],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the service "
              "limits the rate of requests (HTTP 429, asked to wait 7 s)");
    // The line break inside the status became a space, so the forged text stays within the one
    // entry.
    EXPECT_EQ(lines[3],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the service "
              "failed (HTTP 503): UNAVAILABLE POST / failed: forged: down");
    EXPECT_EQ(lines[4],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the service "
              "failed (HTTP 503): UNAVAILABLE: \\x1b[2Jgone\\x07 \\u202eevil");
    EXPECT_EQ(lines[5],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the proxy "
              "refused to pass it on (HTTP 407)");
    EXPECT_EQ(lines[6],
              "POST https://identitytoolkit.googleapis.com/v1/accounts:signUp failed: the server "
              "offers only TLS older than 1.2, which is refused");
    // Independent of the exact wording above, so it still guards the key when the texts of the
    // lines are changed.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains("AIza")) << line.toStdString();
}

} // namespace
} // namespace mensurio
