// The converter screen's account refresh against the local services: the real app in a window,
// brought back to the foreground.

#include "screens/convert_page_model.h"
#include "shell/app_startup.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds, for at most ten seconds.
bool waitFor(const std::function<bool()> &condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10ms);
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

template<typename T, typename Call> Result<T> await(Call call)
{
    std::optional<Result<T>> result;
    QObject context;
    call(&context, [&](const Result<T> &outcome) { result = outcome; });
    waitFor([&] { return result.has_value(); });
    return result.value_or(ServiceError { "test", "hang", "no completion" });
}

class AccountRefreshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = startApp(view);
        ASSERT_NE(session, nullptr);
        view.show();
        model = view.rootObject()->findChild<ConvertPageModel *>();
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override { session->cloud->auth().signOut(); }

    QString signUpWithDocument(const QVariantMap &fields)
    {
        auto &cloud = *session->cloud;
        QString email = QStringLiteral("refresh-%1@example.com")
                            .arg(QUuid::createUuid().toString(QUuid::Id128));
        const auto created = await<UserCredential>([&](QObject *context, auto done) {
            cloud.auth().createUserWithEmailAndPassword(email, "Secret1!", context, done);
        });
        EXPECT_TRUE(created.ok());
        QVariantMap document = fields;
        if (!document.contains("email"))
            document.insert("email", email);
        const auto written = await<Done>([&](QObject *context, auto done) {
            cloud.store()
                .collection("users")
                .doc(created.value().user->uid)
                .set(document, context, done);
        });
        EXPECT_TRUE(written.ok());
        return email;
    }

    void resume() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }

    QQuickView view;
    std::unique_ptr<AppSession> session;
    ConvertPageModel *model = nullptr;
};

TEST_F(AccountRefreshTest, AResumeShowsTheSignedInUsersAddressAndSignOutClearsIt)
{
    const QString email = signUpWithDocument({});
    EXPECT_FALSE(model->isLogin()); // a converter state starts signed out
    resume();
    ASSERT_TRUE(waitFor([&] { return model->isLogin(); }));
    EXPECT_EQ(model->userEmail(), email);

    model->signOut();
    EXPECT_FALSE(model->isLogin());
    EXPECT_EQ(session->cloud->auth().currentUser(), std::nullopt);
    EXPECT_EQ(model->userEmail(), email); // kept, but not shown
}

TEST_F(AccountRefreshTest, ADocumentWithoutATextEmailChangesNothing)
{
    signUpWithDocument({ { "email", 42 } });
    resume();
    QEventLoop settle;
    QTimer::singleShot(1s, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_FALSE(model->isLogin());
}

TEST_F(AccountRefreshTest, AResumeWithNobodySignedInChangesNothing)
{
    resume();
    QEventLoop settle;
    QTimer::singleShot(500ms, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_FALSE(model->isLogin());
}

} // namespace
} // namespace mensurio
