// Start-up with a session kept in the system keychain, against start-up without one: the app is
// started in a new window again and again, with and without the kept entry in turn, as a user
// who quits and comes back. Prints the median time from the start to the first frame for both,
// with the median of the pairs' ratios, and the median time from the start until the drawer has
// the signed-in user's address.
//
// Usage: mensurio_session_restore [RUNS]   (the local services must be running, and a Secret
//        Service: bash tests/keychain/with_secret_service.sh unlocked mensurio_session_restore)

#include "app_bench_support.h"
#include "converter/convert_page_model.h"
#include "services/cloud_services.h"
#include "services/profile_id.h"
#include "shell/app_startup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace mensurio;
using bench::countArgument;
using bench::fail;
using bench::median;
using bench::OwnPreferences;
using bench::waitFor;

struct Start
{
    double firstFrameMs = 0;
    double addressMs = 0; // 0 when the drawer never had one
};

// One start of the app, as the host makes it, until its first frame and, with a kept session,
// until the drawer has the address; the app ends when the result is returned.
Start startOnce(bool expectAddress)
{
    QElapsedTimer clock;
    clock.start();
    auto view = std::make_unique<QQuickView>();
    view->setGeometry(160, 80, 420, 780);
    Start start;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
        if (start.firstFrameMs == 0)
            start.firstFrameMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    const auto session = startApp(*view);
    if (!session)
        fail("start-up");
    view->show();
    // The window coming up is a resume, as for a new process.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    const auto converter = [&view] {
        auto *navigator = view->rootObject()->findChild<QQuickItem *>("navigator");
        auto *top = navigator->property("currentItem").value<QQuickItem *>();
        return top->property("converter").value<ConvertPageModel *>();
    };
    if (!waitFor([&] { return start.firstFrameMs > 0; }))
        fail("the first frame");
    if (expectAddress) {
        if (!waitFor([&] { return converter()->isLogin(); }))
            fail("the restored user's address");
        start.addressMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    QTest::qWait(200); // the refreshes of this start end before the next
    view.reset(); // the screens go before the services they use
    return start;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const OwnPreferences preferences;
    const int runs = countArgument(argc, argv, 20);

    // An account with its document, signed in, and so kept.
    QByteArray kept;
    {
        QQuickView view;
        const auto session = startApp(view);
        if (!session)
            fail("start-up");
        kept = bench::keptAccount(*session).second;
    }

    KeychainEntry entry(
        QCoreApplication::applicationName(),
        SessionKeeper::keyFor(CloudConfig::fromResources().projectId, preferencesProfileId()));
    std::vector<double> withKept, without, ratios, address;
    for (int run = 0; run < runs; ++run) {
        // Alternately first, so that neither gains from going second.
        for (const bool keep :
             run % 2 ? std::vector { false, true } : std::vector { true, false }) {
            if (keep)
                bench::await<Done>("the keychain", [&](QObject *context, auto done) {
                    entry.write(kept, context, done);
                });
            else
                bench::await<Done>("the keychain", [&](QObject *context, auto done) {
                    entry.remove(context, done);
                });
            const Start start = startOnce(keep);
            (keep ? withKept : without).push_back(start.firstFrameMs);
            if (keep)
                address.push_back(start.addressMs);
        }
        ratios.push_back(withKept.back() / without.back());
    }
    std::printf("start to first frame, median of %d starts each: with a kept session %.1f ms, "
                "without %.1f ms; median ratio of the pairs %.3f\n",
                runs, median(withKept), median(without), median(ratios));
    std::printf("start to the drawer's address with a kept session, median of %d: %.1f ms\n", runs,
                median(address));
    return 0;
}
