#pragma once

// The real app in a window against the local services, driven as a user drives it. Its
// document calls pass through the tests' fault forwarder, which a test can make fail them.

#include "accounts/account_form.h"
#include "converter/convert_page_model.h"
#include "deletion/delete_account_state.h"
#include "services/service_test_support.h"
#include "support/app_in_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace mensurio::testing {

// Keeps the debug log's lines while it lives, and still passes them on.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    qsizetype count(const QString &start) const
    {
        return std::count_if(s_lines.cbegin(), s_lines.cend(),
                             [&](const QString &line) { return line.startsWith(start); });
    }
    const QStringList &lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &line)
    {
        s_lines.append(line);
        if (s_previous != nullptr)
            s_previous(type, context, line);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

class AppFixture : public ::testing::Test, protected AppInWindow
{
protected:
    void SetUp() override
    {
        // The local profile of these tests lives in a folder of their own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferencesPath());
        startInWindow();
    }
    virtual QString preferencesPath() const { return preferences.path(); }
    // The services the app talks to: the local ones, its document calls through the forwarder.
    virtual CloudConfig cloudConfig()
    {
        CloudConfig config = CloudConfig::fromResources();
        storeForwarder.setTarget(config.firestoreEmulatorHost);
        config.firestoreEmulatorHost = storeForwarder.hostAndPort();
        return config;
    }
    // The app in a new window, as the host starts it.
    void startInWindow()
    {
        ASSERT_TRUE(start(cloudConfig()));
        // The platform reports the app as resumed when its window comes up; that refresh runs
        // before the test starts.
        ASSERT_TRUE(waitFor([] { return qGuiApp->applicationState() == Qt::ApplicationActive; }));
        processEventsFor(200ms);
    }
    // Ends the app and starts it again; the window coming up counts as a resume, as it does for
    // a new process.
    void restartApp()
    {
        end();
        startInWindow();
        resume();
    }
    void TearDown() override
    {
        restoreDocumentCalls();
        if (session)
            session->cloud->auth().signOut();
    }

    static ConvertPageModel *converterOf(QQuickItem *screen)
    {
        return screen->property("converter").value<ConvertPageModel *>();
    }
    static AccountForm *formOf(QQuickItem *screen)
    {
        return screen->property("form").value<AccountForm *>();
    }
    static DeleteAccountState *deletionOf(QQuickItem *screen)
    {
        return screen->property("form").value<DeleteAccountState *>();
    }

    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        clickCentreOf(*item);
    }

    void openFromDrawer(const char *entry)
    {
        ASSERT_TRUE(openDrawerEntry(entry)) << "the drawer or its entry " << entry;
    }
    // "Login / Signup".
    void openLogin()
    {
        openFromDrawer("accountHeader");
        ASSERT_TRUE(waitFor([&] { return settled() && formOf(top()) != nullptr; }));
    }
    // "Delete account", while signed in.
    void openDeleteAccount()
    {
        openFromDrawer("deleteAccountLink");
        ASSERT_TRUE(waitFor([&] { return settled() && deletionOf(top()) != nullptr; }));
    }
    // Types the password on the deletion screen on top and presses "Delete account"; waits
    // until the deletion is over.
    void confirmDeletion(const QString &typed)
    {
        QPointer<DeleteAccountState> form = deletionOf(top());
        ASSERT_NE(form, nullptr);
        form->setPassword(typed);
        click(top()->findChild<QQuickItem *>("deleteButton"));
        ASSERT_TRUE(waitFor([&] { return settled() && (!form || !form->busy()); }, 30s))
            << "still busy";
    }
    // And on from there by "Sign up here!".
    void openSignup()
    {
        openLogin();
        const int below = depth();
        click(top()->findChild<QQuickItem *>("link"));
        ASSERT_TRUE(waitFor([&] { return settled() && depth() == below + 1; }));
    }
    // Fills in the form on top and presses Submit; waits until the action is over.
    void submit(const QString &email, const QString &password)
    {
        QPointer<AccountForm> form = formOf(top());
        ASSERT_NE(form, nullptr);
        form->setEmail(email);
        form->setPassword(password);
        click(top()->findChild<QQuickItem *>("submitButton"));
        // Done when the form is back, or gone with its screen.
        ASSERT_TRUE(waitFor([&] { return settled() && (!form || !form->busy()); }, 30s))
            << "still busy";
    }
    // The text of the transient message on top, if the screen on top has one.
    QString transientMessage() const
    {
        const auto *text = top()->findChild<QQuickItem *>("transientMessageText");
        return text != nullptr ? text->property("text").toString() : QString();
    }

    // An account at the service, signed in, with the user document the app writes at sign-up,
    // written through the app's store so that the device keeps a copy; the session is kept, as
    // after a sign-up.
    User accountWithDocument(const QString &email)
    {
        User user = account(email);
        const auto written = await<Done>([&](QObject *context, auto done) {
            session->cloud->store().collection("users").doc(user.uid).set(
                userDocument(user.uid, email), context, done);
        });
        EXPECT_TRUE(written.ok());
        session->cloud->auth().confirmSession();
        return user;
    }
    // The same with a document of any fields, as an administrator or another program may leave
    // it; the device has no copy.
    User accountWithDocumentWrittenElsewhere(const QString &email, const QVariantMap &fields)
    {
        User user = account(email);
        services.writeDocumentAsAdmin(user.uid, fields);
        return user;
    }
    // An account at the service, signed in.
    User account(const QString &email)
    {
        const auto created = await<UserCredential>([&](QObject *context, auto done) {
            session->cloud->auth().createUserWithEmailAndPassword(email, password, context, done);
        });
        EXPECT_TRUE(created.ok());
        return created.value().user.value();
    }

    static void resume() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }

    const QString password = QStringLiteral("Secret12!");
    // From the next document call on, the forwarder answers in the given bad way (errorStatus
    // with the given status), until restored.
    void failDocumentCalls(HostileServer::Mode mode, int status = 503)
    {
        storeForwarder.setErrorStatus(status);
        storeForwarder.setMode(mode);
    }
    void restoreDocumentCalls()
    {
        storeForwarder.setMode(HostileServer::Mode::forward);
        storeForwarder.setDelay(0ms);
    }

    LogCapture log; // from before the app starts
    HostileServer storeForwarder { HostileServer::Mode::forward }; // outlives the app
    QTemporaryDir preferences;
    LocalServices services;
};

} // namespace mensurio::testing
