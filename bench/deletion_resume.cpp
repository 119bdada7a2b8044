// A start after a deletion was cut short between the document's deletion and the account's (the
// app killed, or ended by a log-out, in between): the time from the start until the first frame of
// the converter shown signed out, saying "Your account has been deleted.", as the session kept in
// the keychain lets the app finish the deletion by itself. Each run first makes an account, signs
// it in and keeps its session, notes its deletion and deletes its document (not timed).
//
// Prints the median, the fastest and the slowest start over the runs.
//
// Usage: mensurio_deletion_resume [RUNS]   (the local services must be running, and a Secret
//        Service: bash tests/keychain/with_secret_service.sh unlocked mensurio_deletion_resume)

#include "app_bench_support.h"
#include "converter/convert_page_model.h"
#include "deletion/pending_deletion.h"

#include <QQuickItem>
#include <QQuickView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace mensurio;
using bench::countArgument;
using bench::fail;
using bench::median;
using bench::OwnPreferences;
using bench::waitFor;

// An account signed in and kept, whose deletion went as far as its document when the app
// stopped.
void deletionCutShort()
{
    QQuickView view;
    const auto session = startApp(view);
    if (!session)
        fail("start-up");
    const User user = bench::keptAccount(*session).first;
    if (!PendingDeletion::write({ user.uid, user.email }).ok())
        fail("the note of the deletion");
    bench::await<Done>("the document's deletion", [&](QObject *context, auto done) {
        session->cloud->store().collection("users").doc(user.uid).remove(context, done);
    });
}

// One start, as the host makes it, until the first frame after the converter shows the account
// deleted.
double startUntilDeleted()
{
    QElapsedTimer clock;
    clock.start();
    auto view = std::make_unique<QQuickView>();
    view->setGeometry(160, 80, 420, 780);
    const auto session = startApp(*view);
    if (!session)
        fail("start-up");
    double elapsed = 0;
    bool deleted = false;
    QObject::connect(session->recovery.get(), &AccountRecovery::accountDeleted, view.get(),
                     [&] { deleted = true; });
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
        if (deleted && elapsed == 0)
            elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    });
    view->show();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // as for a new process
    if (!waitFor([&] { return elapsed > 0; }))
        fail("the deletion finished at the start");
    auto *navigator = view->rootObject()->findChild<QQuickItem *>("navigator");
    auto *converter = navigator->property("currentItem")
                          .value<QQuickItem *>()
                          ->property("converter")
                          .value<ConvertPageModel *>();
    if (converter->isLogin() || PendingDeletion::read().has_value())
        fail("the converter signed out, with no deletion left");
    QTest::qWait(200); // what the start began ends before the next
    view.reset(); // the screens go before the services they use
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const OwnPreferences preferences;
    const int runs = countArgument(argc, argv, 10);
    std::vector<double> starts;
    for (int run = 0; run < runs; ++run) {
        deletionCutShort();
        starts.push_back(startUntilDeleted());
    }
    std::printf("start to the converter shown signed out after a deletion cut short, median of "
                "%d starts: %.1f ms (fastest %.1f ms, slowest %.1f ms)\n",
                runs, median(starts), *std::min_element(starts.begin(), starts.end()),
                *std::max_element(starts.begin(), starts.end()));
    return 0;
}
