// How long the sign-in and sign-up actions take to bring their form back when the services
// fail: the Authentication emulator stopped (nothing listening on its port) and the document
// store's connections dropped (by a fault forwarder in front of it), then each of these alone,
// then the document store silent.
// Every action must come back within the request timeout plus one second; the program fails
// when one does not.
//
// Usage: mensurio_account_recovery [TIMEOUT_MS]   (the local services must be running)

#include "accounts/login_state.h"
#include "accounts/signup_state.h"
#include "services/cloud_services.h"
#include "shell/account_services.h"
#include "support/closed_port.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace mensurio;

using Mode = mensurio::testing::HostileServer::Mode;

struct Scenario
{
    const char *name;
    bool authStopped;
    Mode documentStore; // forward: as the emulator answers
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Mensurio Bench"));
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const std::chrono::milliseconds timeout(argc > 1 ? std::atoi(argv[1])
                                                     : HttpClient::defaultDeadline.count());
    const CloudConfig config = CloudConfig::fromResources();

    // An account with its document, for the sign-in.
    const QString email
        = QStringLiteral("recovery-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString password = QStringLiteral("Bench123!");
    {
        const auto cloud = CloudServices::initialize(config, folder.filePath("setup.sqlite"));
        AccountServices services(cloud.get());
        SignupState signup;
        signup.setServices(&services);
        signup.setEmail(email);
        signup.setPassword(password);
        bool made = false; // a successful action stays busy: its screen gives way to another
        QObject::connect(&signup, &AccountForm::finished, [&] { made = true; });
        signup.submit();
        if (!QTest::qWaitFor([&] { return made; }, 30'000)) {
            std::fprintf(stderr, "the account for the sign-in could not be made\n");
            return 2;
        }
    }

    const std::array scenarios {
        Scenario { "auth stopped, store dropping", true, Mode::reset },
        Scenario { "auth stopped", true, Mode::forward },
        Scenario { "store dropping", false, Mode::reset },
        Scenario { "store silent", false, Mode::silence },
    };
    bool allBack = true;
    for (const Scenario &scenario : scenarios) {
        CloudConfig broken = config;
        if (scenario.authStopped)
            broken.authEmulatorHost = testing::closedPort();
        testing::HostileServer documentStore(scenario.documentStore);
        documentStore.setTarget(config.firestoreEmulatorHost);
        broken.firestoreEmulatorHost = documentStore.hostAndPort();
        // A fresh device: no copy of the document to fall back on.
        const auto cloud = CloudServices::initialize(
            broken, folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + ".sqlite"));
        cloud->http().setDeadline(timeout);
        AccountServices services(cloud.get());

        const auto time = [&](const char *action, AccountForm &form, const QString &address) {
            form.setEmail(address);
            form.setPassword(password);
            QString message;
            QObject::connect(&form, &AccountForm::transientMessage,
                             [&](const QString &text) { message = text; });
            QElapsedTimer clock;
            clock.start();
            form.submit();
            const bool done = QTest::qWaitFor([&] { return !form.busy(); },
                                              static_cast<int>(timeout.count()) + 30'000);
            const qint64 elapsed = clock.elapsed();
            const bool back = done && elapsed <= timeout.count() + 1000;
            allBack = allBack && back;
            std::printf("%-34s %-8s %6lld ms  %s  \"%s\"\n", scenario.name, action,
                        static_cast<long long>(elapsed), back ? "back" : "STILL BUSY or late",
                        qPrintable(message.left(90)));
        };
        LoginState login;
        login.setServices(&services);
        time("sign-in", login, email);
        SignupState signup;
        signup.setServices(&services);
        time("sign-up", signup,
             QStringLiteral("recovery-%1@example.com")
                 .arg(QUuid::createUuid().toString(QUuid::Id128)));
        cloud->auth().signOut();
    }
    std::printf("request timeout %lld ms: %s\n", static_cast<long long>(timeout.count()),
                allBack ? "every action came back within it plus one second"
                        : "an action did not come back in time");
    return allBack ? 0 : 1;
}
