// From pressing Submit on the sign-in screen to the first frame of the converter screen that
// takes its place, in the real window against the local services. Each run opens the sign-in
// screen from the converter on top, as a user does, and signs the same account in.
//
// Prints the median over the runs of the whole, of its parts (the sign-in answer; the document
// read, the profile writes and the new screen made; its first frame), and the share of the whole
// that the UI thread, where all of the app's own code runs, spent on the CPU: the rest is waiting
// for the services, which run in other processes, and for the renderer. The whole process's CPU
// time is printed as well; it includes Qt's network thread and the render threads.
//
// Usage: mensurio_sign_in_to_frame [RUNS]   (the local services must be running; in a window:
//                                            Xvfb, or QT_QPA_PLATFORM=offscreen)

#include "accounts/account_form.h"
#include "app_window.h"
#include "converter/convert_page_model.h"
#include "services/cloud_services.h"
#include "shell/app_startup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace mensurio;
using bench::countArgument;
using bench::fail;
using bench::median;
using bench::OwnPreferences;
using bench::waitFor;

double cpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const OwnPreferences preferences;
    const int runs = countArgument(argc, argv, 20);

    bench::AppWindow window;
    AuthClient &auth = window.session->cloud->auth();
    const QString email
        = QStringLiteral("bench-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString password = QStringLiteral("Bench123!");
    { // the account, made on the sign-up screen
        auto *login = window.openFromDrawer<AccountForm>("accountHeader");
        window.click(window.top()->findChild<QQuickItem *>("link"));
        if (!waitFor([&] {
                return window.settled()
                    && window.top()->property("form") != QVariant::fromValue(login);
            }))
            fail("the sign-up screen");
        auto *signup = window.top()->property("form").value<AccountForm *>();
        signup->setEmail(email);
        signup->setPassword(password);
        signup->submit();
        if (!waitFor([&] { return window.settled() && !window.top()->property("form").isValid(); }))
            fail("the sign-up");
    }

    std::vector<double> totalMs, signInMs, profileMs, frameMs, uiThreadShare, processShare;
    for (int run = 0; run < runs; ++run) {
        // The converter on top shows the last run's sign-in: signed out from its drawer, it
        // leads to the sign-in screen again.
        window.top()->property("converter").value<ConvertPageModel *>()->signOut();
        auto *form = window.openFromDrawer<AccountForm>("accountHeader");
        form->setEmail(email);
        form->setPassword(password);
        auto *submit = window.top()->findChild<QQuickItem *>("submitButton");

        std::optional<qint64> signedIn, finished, shown;
        QElapsedTimer clock;
        const auto signInSeen = QObject::connect(&auth, &AuthClient::userChanged, [&] {
            if (!signedIn)
                signedIn = clock.nsecsElapsed();
        });
        // Connected after the screen's own handler, which has made the new converter screen and
        // put it in place when this one runs.
        const auto finishedSeen = QObject::connect(form, &AccountForm::finished, [&] {
            finished = clock.nsecsElapsed();
            window.framesBegun = 0;
        });
        // The first frame that began rendering after the new screen was put in place.
        const auto frameSeen
            = QObject::connect(window.view.get(), &QQuickWindow::frameSwapped, [&] {
                  if (finished && !shown && window.framesBegun > 0)
                      shown = clock.nsecsElapsed();
              });
        const double uiThreadBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        clock.start();
        window.click(submit);
        if (!waitFor([&] { return shown.has_value(); }))
            fail("the new converter screen's first frame");
        const double uiThread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - uiThreadBefore;
        const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        for (const auto &connection : { signInSeen, finishedSeen, frameSeen })
            QObject::disconnect(connection);

        const double total = static_cast<double>(*shown) / 1e6;
        totalMs.push_back(total);
        signInMs.push_back(static_cast<double>(signedIn.value_or(0)) / 1e6);
        profileMs.push_back(static_cast<double>(*finished - signedIn.value_or(0)) / 1e6);
        frameMs.push_back(static_cast<double>(*shown - *finished) / 1e6);
        uiThreadShare.push_back(uiThread / total);
        processShare.push_back(process / total);
        waitFor([&] { return window.settled(); });
    }
    std::printf("Submit to the new converter's first frame, median of %d runs: %.1f ms\n", runs,
                median(totalMs));
    std::printf("  sign-in answered                                %6.1f ms\n", median(signInMs));
    std::printf("  document read, profile written, new screen made %6.1f ms\n", median(profileMs));
    std::printf("  then the new screen's first frame               %6.1f ms\n", median(frameMs));
    std::printf("  UI thread CPU time / wall time                  %6.0f %%\n",
                100 * median(uiThreadShare));
    std::printf("  process CPU time / wall time                    %6.0f %%\n",
                100 * median(processShare));
    return 0;
}
