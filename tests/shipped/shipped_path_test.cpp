// The build that people install, on its own path: its compiled configuration names no emulator,
// so every call goes over HTTPS to the services' real host names. The tests run in the private
// network of tests/support/private_network.sh, where those names are nginx (TLS, HTTP/2) in
// front of the local services, and with a Secret Service of their own
// (tests/keychain/with_secret_service.sh). Each account flow goes through the real window; nginx's
// log then shows how the calls travelled.

#include "e2e/app_fixture.h"

#include <QFile>
#include <QJsonArray>

namespace mensurio::testing {
namespace {

class ShippedPath : public AppFixture
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("MENSURIO_TEST_NGINX_LOG"))
            GTEST_SKIP() << "needs the services of tests/support/private_network.sh";
        ASSERT_TRUE(config.authEmulatorHost.isEmpty() && config.firestoreEmulatorHost.isEmpty())
            << "this build's configuration names an emulator";
        services.setAuthEmulatorProjectUrl(
            QStringLiteral("https://identitytoolkit.googleapis.com/emulator/v1/projects/%1")
                .arg(qEnvironmentVariable("MENSURIO_EMULATOR_PROJECT")));
        AppFixture::SetUp();
    }
    // As the app is built: no forwarder, no emulator.
    CloudConfig cloudConfig() override { return config; }

    ConvertPageModel *converter() const { return converterOf(top()); }
    bool signedInAs(const QString &email) const
    {
        return converter() != nullptr && converter()->isLogin()
            && converter()->userEmail() == email;
    }
    void signOut()
    {
        converter()->signOut();
        ASSERT_TRUE(waitFor([&] { return !session->cloud->auth().keptSession().has_value(); }));
    }

    // nginx's lines: "HOST PROTOCOL METHOD PATH key=yes|no STATUS".
    static QList<QByteArrayList> nginxLog()
    {
        QFile file(qEnvironmentVariable("MENSURIO_TEST_NGINX_LOG"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QList<QByteArrayList> lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << line.split(' ');
        }
        return lines;
    }

    const CloudConfig config = CloudConfig::fromResources();
};

TEST_F(ShippedPath, SignUpRestartSignInResetAndDeleteOverTheRealHostNames)
{
    const QString email = uniqueEmail();
    openSignup();
    submit(email, password);
    ASSERT_TRUE(signedInAs(email)) << transientMessage().toStdString();
    const QString uid = session->cloud->auth().currentUser().value().uid;
    EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 200); // the user document

    // The session kept in the keychain outlasts a restart.
    ASSERT_TRUE(waitFor([&] { return session->cloud->auth().keptSession().has_value(); }));
    restartApp();
    ASSERT_TRUE(waitFor([&] { return signedInAs(email); })) << transientMessage().toStdString();

    signOut();
    openLogin();
    submit(email, password);
    ASSERT_TRUE(signedInAs(email)) << transientMessage().toStdString();

    // A forgotten password, reset by the e-mail's code.
    signOut();
    openLogin();
    formOf(top())->setEmail(email);
    click(top()->findChild<QQuickItem *>("passwordResetLink"));
    ASSERT_TRUE(waitFor([&] { return !formOf(top())->busy(); }, 30s));
    EXPECT_EQ(transientMessage(),
              "If an account exists for that address, an e-mail to reset its password is on its "
              "way.");
    const QJsonArray codes = services.oobCodesFor(email);
    ASSERT_EQ(codes.size(), 1);
    const QString newPassword = QStringLiteral("Newer12!x");
    ASSERT_TRUE(services.resetPassword(codes[0]["oobCode"].toString(), newPassword).isSuccess());
    submit(email, newPassword);
    ASSERT_TRUE(signedInAs(email)) << transientMessage().toStdString();

    openDeleteAccount();
    confirmDeletion(newPassword);
    EXPECT_EQ(transientMessage(), "Your account has been deleted.");
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_EQ(services.readDocumentAsAdmin(uid).status, 404);
    Clients elsewhere;
    const auto signIn = elsewhere.signIn(email, newPassword);
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().code, "user-not-found");

    // Every call over HTTP/2, the key on every call of the account services (the emulator's own
    // calls, which the test made, aside), and all three services used.
    QSet<QByteArray> hosts;
    for (const QByteArrayList &line : nginxLog()) {
        ASSERT_EQ(line.size(), 6) << line.join(' ').constData();
        const QByteArray &host = line[0];
        hosts << host;
        EXPECT_EQ(line[1], "HTTP/2.0") << line.join(' ').constData();
        const bool accountCall
            = host != "firestore.googleapis.com" && !line[3].startsWith("/emulator/");
        EXPECT_EQ(line[4], accountCall ? "key=yes" : "key=no") << line.join(' ').constData();
    }
    EXPECT_EQ(hosts,
              QSet<QByteArray>({ "identitytoolkit.googleapis.com", "securetoken.googleapis.com",
                                 "firestore.googleapis.com" }));
}

} // namespace
} // namespace mensurio::testing
