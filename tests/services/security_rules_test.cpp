// The security rules of deploy/firestore.rules, run by the Firestore emulator's own rules engine.
// Each case is one request, as a user, as nobody or as the administrator, and the status the
// engine answers; the message texts are the emulator's own and are not compared. After each
// test the emulator's rule-coverage report is left in the working folder.

#include "service_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace mensurio::testing {
namespace {

const QByteArray validCreatedAt = "2024-11-25T08:30:12.123Z";

QJsonObject text(const QString &value)
{
    return { { "stringValue", value } };
}
QJsonObject integer(qint64 value)
{
    return { { "integerValue", QString::number(value) } };
}
// A list has a size, as a text has, so only the type check refuses it in place of one.
QJsonObject listOfFive()
{
    const QJsonObject item = text("x");
    return { { "arrayValue",
               QJsonObject { { "values", QJsonArray { item, item, item, item, item } } } } };
}

// A change to the fields of the document the app writes.
using Change = std::function<void(QJsonObject &fields)>;
Change none()
{
    return [](QJsonObject &) {};
}
Change set(const QString &field, const QJsonObject &value)
{
    return [=](QJsonObject &fields) { fields.insert(field, value); };
}
Change setText(const QString &field, const QString &value)
{
    return set(field, text(value));
}
Change remove(const QString &field)
{
    return [=](QJsonObject &fields) { fields.remove(field); };
}
Change both(const Change &first, const Change &second)
{
    return [=](QJsonObject &fields) {
        first(fields);
        second(fields);
    };
}

QString repeated(char character, qsizetype count)
{
    return { count, QLatin1Char(character) };
}

enum class Caller { self, other, nobody, administrator };

struct Account
{
    QString uid;
    QString email;
    QByteArray idToken;
};

class SecurityRules : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { keepCoverageReport(); }

    Account signUp()
    {
        Clients clients;
        const QString email = uniqueEmail();
        const auto created = clients.signUp(email);
        EXPECT_TRUE(created.ok()) << created.error().toString().toStdString();
        const auto token = await<QString>([&](QObject *context, Completion<QString> done) {
            clients.auth.idToken(false, context, std::move(done));
        });
        EXPECT_TRUE(token.ok());
        return { created.value().user->uid, email, token.value().toUtf8() };
    }

    // The user document as the app writes it at sign-up, then changed.
    static QByteArray document(const Account &account, const Change &change = none())
    {
        QJsonObject fields { { "id", text(account.uid) },
                             { "email", text(account.email) },
                             { "username", text(account.email.section('@', 0, 0)) },
                             { "createdAt", text(validCreatedAt) } };
        change(fields);
        return QJsonDocument(QJsonObject { { "fields", fields } }).toJson(QJsonDocument::Compact);
    }

    // A request below the project's documents; the path is sent as given, already encoded.
    int status(const QByteArray &method, const QString &path, Caller caller,
               const QByteArray &body = {})
    {
        HttpClient::Headers headers { { "Content-Type", "application/json" } };
        const QByteArray token = caller == Caller::self ? me.idToken
            : caller == Caller::other                   ? somebodyElse.idToken
            : caller == Caller::administrator           ? QByteArray("owner")
                                                        : QByteArray();
        if (!token.isEmpty())
            headers.emplace_back("Authorization", "Bearer " + token);
        const QUrl url
            = QUrl::fromEncoded((config.firestoreDocumentsUrl() + path).toUtf8(), QUrl::StrictMode);
        return services.send(method, url, headers, body).status;
    }
    int write(const Change &change)
    {
        return status("PATCH", "/users/" + me.uid, Caller::self, document(me, change));
    }

    QJsonObject storedFields()
    {
        const QUrl url(config.firestoreDocumentsUrl() + "/users/" + me.uid);
        const auto response
            = services.send("GET", url, { { "Authorization", "Bearer owner" } }, {});
        return QJsonDocument::fromJson(response.body).object().value("fields").toObject();
    }

    // The report counts every distinct value the rules met in the emulator's life, so after a
    // whole test run it is larger than the clients take: it is fetched here without their cap.
    static void keepCoverageReport()
    {
        const auto config = CloudConfig::fromResources();
        QNetworkRequest request(
            QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2:ruleCoverage.html")
                     .arg(config.firestoreEmulatorHost, config.projectId)));
        request.setTransferTimeout(30'000);
        QNetworkAccessManager network;
        const std::unique_ptr<QNetworkReply> reply(network.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QFile file(QDir::current().filePath("firestore-rules-coverage.html"));
        if (reply->error() != QNetworkReply::NoError || !file.open(QIODevice::WriteOnly)
            || file.write(reply->readAll()) < 0) {
            ADD_FAILURE() << "the rule-coverage report could not be kept: "
                          << reply->errorString().toStdString();
            return;
        }
        std::printf("Rule coverage: %s\n", qPrintable(file.fileName()));
    }

    const CloudConfig config = CloudConfig::fromResources();
    LocalServices services;
    Account me = signUp();
    Account somebodyElse = signUp();
};

struct WriteCase
{
    const char *what;
    Change change;
    int status;
};

void expectWrites(const std::vector<WriteCase> &cases, const std::function<int(Change)> &write)
{
    for (const WriteCase &test : cases)
        EXPECT_EQ(write(test.change), test.status) << test.what;
}

// Every condition of the document's shape is false on its own in one case, and each case is
// refused on creating the document; the document the app writes then passes.
TEST_F(SecurityRules, AUserCreatesOnlyTheDocumentTheAppWrites)
{
    const QString atExample = QStringLiteral("@example.com");
    expectWrites(
        {
            { "a missing field (no username)", remove("username"), 403 },
            { "an extra field", setText("theme", "dark"), 403 },
            { "id as a number", set("id", integer(7)), 403 },
            { "id as null", set("id", { { "nullValue", QJsonValue() } }), 403 },
            { "an id that is another user's uid", setText("id", somebodyElse.uid), 403 },
            { "email as a list", set("email", listOfFive()), 403 },
            { "another user's address", setText("email", somebodyElse.email), 403 },
            { "an email of 2 characters", setText("email", "a@"), 403 },
            { "an email of 321 characters",
              setText("email", repeated('x', 321 - atExample.size()) + atExample), 403 },
            { "username as a list", set("username", listOfFive()), 403 },
            { "an empty username", setText("username", ""), 403 },
            { "a username of 321 characters", setText("username", repeated('u', 321)), 403 },
            { "createdAt as a timestamp, not a string",
              set("createdAt", { { "timestampValue", QString(validCreatedAt) } }), 403 },
            { "createdAt with one digit of the second's fraction",
              setText("createdAt", "2024-11-25T08:30:12.1Z"), 403 },
            { "createdAt with nanoseconds", setText("createdAt", "2024-11-25T08:30:12.123456789Z"),
              403 },
            { "createdAt in month 13", setText("createdAt", "2024-13-25T08:30:12.123Z"), 403 },
            { "createdAt with an offset instead of Z",
              setText("createdAt", "2024-11-25T08:30:12.123+01:00"), 403 },
            { "createdAt of 1024 characters",
              setText("createdAt", validCreatedAt + repeated('0', 1024 - validCreatedAt.size())),
              403 },
            // The service refuses a request this large before any rule looks at it.
            { "createdAt of 10 MB", setText("createdAt", validCreatedAt + repeated('0', 10 << 20)),
              429 },
            { "the document the app writes", none(), 200 },
        },
        [this](const Change &change) { return write(change); });
}

// What other clients of the project write is taken as well: the address in another case than
// the service's, and the time stamp with or without a fraction of a second. Each document is
// made afresh, then deleted.
TEST_F(SecurityRules, AUserCreatesTheDocumentAsAnyClientWritesIt)
{
    expectWrites(
        {
            { "the address in capitals", setText("email", me.email.toUpper()), 200 },
            { "createdAt without a fraction of a second",
              setText("createdAt", "2024-11-25T08:30:12Z"), 200 },
            { "createdAt with microseconds", setText("createdAt", "2024-11-25T08:30:12.123456Z"),
              200 },
            { "the document the app writes", none(), 200 },
        },
        [this](const Change &change) {
            const int written = write(change);
            EXPECT_EQ(status("DELETE", "/users/" + me.uid, Caller::self), 200);
            return written;
        });
}

// A rewrite is held to the same shape and may not move createdAt.
TEST_F(SecurityRules, AUserRewritesTheDocumentOnlyAsTheAppWritesIt)
{
    ASSERT_EQ(write(none()), 200);
    const QString ownAddressInCapitals = me.email.toUpper();
    expectWrites(
        {
            { "createdAt changed", setText("createdAt", "2024-11-25T08:30:12.124Z"), 403 },
            { "an extra field", setText("units", "metric"), 403 },
            { "id changed to another user's uid", setText("id", somebodyElse.uid), 403 },
            { "the address in capitals and a username of 320",
              both(setText("email", ownAddressInCapitals), setText("username", repeated('u', 320))),
              200 },
            { "another user's address, the same createdAt", setText("email", somebodyElse.email),
              403 },
        },
        [this](const Change &change) { return write(change); });
    EXPECT_EQ(storedFields().value("email").toObject().value("stringValue").toString(),
              ownAddressInCapitals)
        << "a refused request changed the document";
}

// Only its owner reads, writes or deletes a user's document; nothing else in the database is
// open, to anybody but the administrator.
TEST_F(SecurityRules, EachDocumentIsOpenToItsOwnerOnly)
{
    ASSERT_EQ(write(none()), 200);
    const QString mine = "/users/" + me.uid;
    const QString runQuery
        = QStringLiteral(R"({"structuredQuery":{"from":[{"collectionId":"users"}],"where":)"
                         R"({"fieldFilter":{"field":{"fieldPath":"__name__"},"op":"EQUAL",)"
                         R"("value":{"referenceValue":"projects/%1/databases/(default)/)"
                         R"(documents/users/%2"}}}}})")
              .arg(config.projectId, me.uid);
    struct Case
    {
        const char *what;
        QByteArray method;
        QString path;
        Caller caller;
        QByteArray body;
        int status;
    };
    const std::vector<Case> cases = {
        { "one's own document, read", "GET", mine, Caller::self, {}, 200 },
        { "another user's document, read", "GET", mine, Caller::other, {}, 403 },
        { "another user's document, written", "PATCH", mine, Caller::other, document(me), 403 },
        { "no token, read", "GET", mine, Caller::nobody, {}, 403 },
        { "no token, written", "PATCH", mine, Caller::nobody, document(me), 403 },
        { "one's own id in another collection, read",
          "GET",
          "/settings/" + me.uid,
          Caller::self,
          {},
          403 },
        { "one's own id in another collection, written", "PATCH", "/settings/" + me.uid,
          Caller::self, document(me), 403 },
        { "a document below one's own, written", "PATCH", mine + "/sub/doc", Caller::self,
          document(me), 403 },
        { "a document below one's own, read", "GET", mine + "/sub/doc", Caller::self, {}, 403 },
        { "the list of users", "GET", "/users", Caller::self, {}, 403 },
        { "a query for one's own document", "POST", ":runQuery", Caller::self, runQuery.toUtf8(),
          200 },
        // "%2F" splits the id in two: a collection below one's document, which nobody may list,
        // and no document name at all.
        { "an id holding %2F, read", "GET", mine + "%2Fx", Caller::self, {}, 403 },
        { "an id holding %2F, written", "PATCH", mine + "%2Fx", Caller::self, document(me), 400 },
        { "another user's document, deleted", "DELETE", mine, Caller::other, {}, 403 },
        { "no token, deleted", "DELETE", mine, Caller::nobody, {}, 403 },
        { "one's own id in another collection, deleted",
          "DELETE",
          "/settings/" + me.uid,
          Caller::self,
          {},
          403 },
        { "the administrator reads any document", "GET", mine, Caller::administrator, {}, 200 },
        { "one's own document, deleted", "DELETE", mine, Caller::self, {}, 200 },
        { "... and it is gone", "GET", mine, Caller::self, {}, 404 },
        { "one's own document that is not there, deleted", "DELETE", mine, Caller::self, {}, 200 },
        { "the administrator deletes any document",
          "DELETE",
          "/users/" + somebodyElse.uid,
          Caller::administrator,
          {},
          200 },
    };
    for (const Case &test : cases)
        EXPECT_EQ(status(test.method, test.path, test.caller, test.body), test.status) << test.what;
}

} // namespace
} // namespace mensurio::testing
