// From pressing "Delete account" on its screen to the first frame of the converter screen shown
// signed out, in the real window against the local services: the sign-in again, the document and
// the account deleted, the profile removed, then that frame. Each run first makes an account and
// signs it in (not timed), then opens the deletion screen from the drawer, as a user does.
//
// Prints the median over the runs of the whole and of its two parts.
//
// Usage: mensurio_delete_account [RUNS]   (the local services must be running; in a window:
//                                          Xvfb, or QT_QPA_PLATFORM=offscreen)

#include "app_window.h"
#include "converter/convert_page_model.h"
#include "deletion/delete_account_state.h"
#include "services/cloud_services.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QUuid>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace mensurio;
using bench::countArgument;
using bench::fail;
using bench::median;
using bench::OwnPreferences;
using bench::waitFor;

// The app's window, with what the runs here do in it.
class Window : public bench::AppWindow
{
public:
    // A new account with its document, signed in, shown in the drawer of the converter on top.
    void signedInAccount(const QString &email, const QString &password)
    {
        CloudServices &cloud = *session->cloud;
        std::optional<bool> done;
        QObject context;
        cloud.auth().createUserWithEmailAndPassword(
            email, password, &context, [&](const Result<UserCredential> &created) {
                if (!created.ok()) {
                    done = false;
                    return;
                }
                const QString uid = created.value().user->uid;
                const QVariantMap document { { "id", uid },
                                             { "email", email },
                                             { "username", email.section('@', 0, 0) },
                                             { "createdAt", "2024-11-25T08:30:12.123456Z" } };
                cloud.store().collection("users").doc(uid).set(
                    document, &context, [&](const Result<Done> &written) { done = written.ok(); });
            });
        if (!waitFor([&] { return done.has_value(); }) || !*done)
            fail("the account");
        top()->property("converter").value<ConvertPageModel *>()->showSignedIn(email);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const OwnPreferences preferences;
    const int runs = countArgument(argc, argv, 10);
    const QString password = QStringLiteral("Bench123!");

    Window window;
    std::vector<double> totalMs, deletedMs, frameMs;
    for (int run = 0; run < runs; ++run) {
        window.signedInAccount(
            QStringLiteral("bench-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128)),
            password);
        auto *form = window.openFromDrawer<DeleteAccountState>("deleteAccountLink");
        form->setPassword(password);
        auto *deleteButton = window.top()->findChild<QQuickItem *>("deleteButton");

        std::optional<qint64> deleted, shown;
        QElapsedTimer clock;
        // Connected after the screen's own handler, which has shown the converter signed out
        // when this one runs.
        const auto deletedSeen = QObject::connect(form, &DeleteAccountState::deleted, [&] {
            deleted = clock.nsecsElapsed();
            window.framesBegun = 0;
        });
        const auto frameSeen
            = QObject::connect(window.view.get(), &QQuickWindow::frameSwapped, [&] {
                  if (deleted && !shown && window.framesBegun > 0)
                      shown = clock.nsecsElapsed();
              });
        const auto transientSeen = QObject::connect(
            form, &DeleteAccountState::transientMessage, [](const QString &text) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
                fail("the deletion");
            });
        clock.start();
        window.click(deleteButton);
        if (!waitFor([&] { return shown.has_value(); }))
            fail("the signed-out converter's first frame");
        for (const auto &connection : { deletedSeen, frameSeen, transientSeen })
            QObject::disconnect(connection);

        totalMs.push_back(static_cast<double>(*shown) / 1e6);
        deletedMs.push_back(static_cast<double>(*deleted) / 1e6);
        frameMs.push_back(static_cast<double>(*shown - *deleted) / 1e6);
        waitFor([&] { return window.settled(); });
    }
    std::printf("\"Delete account\" to the signed-out converter's first frame, median of %d runs: "
                "%.1f ms\n",
                runs, median(totalMs));
    std::printf("  signed in again, document and account deleted, profile removed %6.1f ms\n",
                median(deletedMs));
    std::printf("  then the first frame                                            %6.1f ms\n",
                median(frameMs));
    return 0;
}
