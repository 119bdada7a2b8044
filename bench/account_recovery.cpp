// How long the sign-in and sign-up actions take to bring their form back when the services
// fail: the Authentication emulator stopped (nothing listening on its port) and the document
// store stand-in dropping every request, then each of these alone, then the stand-in silent.
// Every action must come back within the request timeout plus one second; the program fails
// when one does not.
//
// Usage: mensurio_account_recovery [TIMEOUT_MS]   (the local services must be running; the
//                                                  stand-in's faults are cleared at the end)

#include "screens/login_state.h"
#include "screens/signup_state.h"
#include "services/cloud_services.h"
#include "support/closed_port.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace mensurio;

void setStandInFaults(HttpClient &http, const CloudConfig &config, const QJsonObject &faults)
{
    const QUrl url(QStringLiteral("http://%1/__standin/faults").arg(config.firestoreEmulatorHost));
    std::optional<bool> taken;
    QObject context;
    http.send(faults.isEmpty() ? "DELETE" : "PUT", url, { { "Content-Type", "application/json" } },
              QJsonDocument(faults).toJson(), &context,
              [&](const HttpResponse &response) { taken = response.isSuccess(); });
    if (!QTest::qWaitFor([&] { return taken.has_value(); }, 10'000) || !*taken) {
        std::fprintf(stderr, "the stand-in did not take the faults: is it running?\n");
        std::exit(2);
    }
}

struct Scenario
{
    const char *name;
    bool authStopped;
    QJsonObject faults;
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
    HttpClient control;

    // An account with its document, for the sign-in.
    const QString email
        = QStringLiteral("recovery-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString password = QStringLiteral("Bench123!");
    {
        const auto services = CloudServices::initialize(config, folder.filePath("setup.sqlite"));
        SignupState signup;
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
        Scenario { "auth stopped, stand-in dropping", true, { { "drop", true } } },
        Scenario { "auth stopped", true, {} },
        Scenario { "stand-in dropping", false, { { "drop", true } } },
        Scenario { "stand-in silent", false, { { "delayMs", 3'600'000 } } },
    };
    bool allBack = true;
    for (const Scenario &scenario : scenarios) {
        CloudConfig broken = config;
        if (scenario.authStopped)
            broken.authEmulatorHost = testing::closedPort();
        // A fresh device: no copy of the document to fall back on.
        const auto services = CloudServices::initialize(
            broken, folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + ".sqlite"));
        services->http().setDeadline(timeout);
        setStandInFaults(control, config, scenario.faults);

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
        time("sign-in", login, email);
        SignupState signup;
        time("sign-up", signup,
             QStringLiteral("recovery-%1@example.com")
                 .arg(QUuid::createUuid().toString(QUuid::Id128)));
        services->auth().signOut();
    }
    setStandInFaults(control, config, {});
    std::printf("request timeout %lld ms: %s\n", static_cast<long long>(timeout.count()),
                allBack ? "every action came back within it plus one second"
                        : "an action did not come back in time");
    return allBack ? 0 : 1;
}
