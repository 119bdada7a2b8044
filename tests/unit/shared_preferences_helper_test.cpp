/*
 * Drives the profile's preference store through real QSettings files: each test first points the
 * user scope at a place of its own, then writes or removes keys through the asynchronous calls.
 * awaitDone turns a callback into a returned Result, and write builds on it for the single-key
 * setters. Where the stored values matter, they are read back through a separate QSettings.
 * Failures come from the file system itself, either a plain file where a folder is needed or a
 * full disk. The path set by setPath is process-wide and outlasts a test, so it has to be set
 * before a test opens its first QSettings.
 */
#include "accounts/local_profile.h"
#include "accounts/shared_preferences_helper.h"
#include "support/event_loop.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"

#include <QCoreApplication>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

// The store is the application's own, named by its organisation and name.
class SharedPreferencesHelperTest : public ::testing::Test
{
protected:
    // A default-constructed QSettings finds its file by this process-wide name, so it must be in
    // place before a test body opens one.
    void SetUp() override { QCoreApplication::setOrganizationName("Mensurio Tests"); }
    void TearDown() override { QCoreApplication::setOrganizationName({}); }
};

// The write's outcome, which comes exactly once.
template<typename Call> Result<Done> awaitDone(Call call)
{
    // Counted apart from the awaited result, which holds one outcome and could not show a second
    // call.
    int completions = 0;
    const auto result = testing::awaitOutcome<Done>(
        [&](QObject *context, Completion<Done> done) {
            call(context, [&completions, done = std::move(done)](const Result<Done> &outcome) {
                ++completions;
                done(outcome);
            });
        },
        5s);
    // Sees the calls made until the wait returned. A hang leaves the count at 0, so it fails here
    // too.
    EXPECT_EQ(completions, 1);
    // A timeout becomes an ordinary error, so callers can test ok() without unwrapping an
    // optional.
    return result.value_or(ServiceError { "test", "hang", "no completion" });
}

Result<Done> write(void (*set)(const QString &, QObject *, Completion<Done>), const QString &value)
{
    // Capturing by reference is enough for the call itself, because awaitDone starts it before
    // returning.
    return awaitDone(
        [&](QObject *context, Completion<Done> done) { set(value, context, std::move(done)); });
}

TEST_F(SharedPreferencesHelperTest, AFailedWriteReachesTheCaller)
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath("not-a-folder"));
    // Opening for writing creates the file. No settings file can be created beneath a plain file,
    // whatever the user's permissions.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());

    const auto failed = write(&SharedPreferencesHelper::setID, "u1");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "write-failed");
}

TEST_F(SharedPreferencesHelperTest, WritesTheFourKeysOfTheProfile)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    EXPECT_TRUE(write(&SharedPreferencesHelper::setID, "u1").ok());
    // The capitals and the trailing space must survive: the setter stores the text as given,
    // without trimming or lowercasing.
    EXPECT_TRUE(write(&SharedPreferencesHelper::setEmail, "Ada@Example.com ").ok());
    EXPECT_TRUE(write(&SharedPreferencesHelper::setUsername, "Ada").ok());
    // Six fractional digits would be cut to three by a round trip through QDateTime, so this also
    // shows that the text is kept as it is.
    EXPECT_TRUE(write(&SharedPreferencesHelper::setCreatedAt, "2024-11-25T08:30:12.123456Z").ok());

    QSettings stored;
    // Shows that the store really lies in the temporary folder; setPath does not move native
    // settings on every platform.
    ASSERT_TRUE(stored.fileName().startsWith(folder.path()));
    EXPECT_EQ(stored.value("id").toString(), "u1");
    EXPECT_EQ(stored.value("email").toString(), "Ada@Example.com ");
    EXPECT_EQ(stored.value("username").toString(), "Ada");
    EXPECT_EQ(stored.value("createdAt").toString(), "2024-11-25T08:30:12.123456Z");
}

TEST_F(SharedPreferencesHelperTest, TheLocalProfileIsWrittenWhole)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    // The temporary QSettings writes its change out when destroyed at the end of the statement, so
    // the profile meets an existing createdAt.
    QSettings().setValue("createdAt", "from an earlier sign-in");
    const LocalProfile profile { "u2", "grace@example.com", "grace", "2024-11-25T08:30:12.123Z" };
    ASSERT_TRUE(awaitDone([&](QObject *context, Completion<Done> done) {
                    writeLocalProfile(profile, context, std::move(done));
                }).ok());

    QSettings stored;
    // The old createdAt is replaced in place, giving 4 keys and not 5.
    EXPECT_EQ(stored.allKeys().size(), 4);
    EXPECT_EQ(stored.value("id").toString(), "u2");
    EXPECT_EQ(stored.value("email").toString(), "grace@example.com");
    EXPECT_EQ(stored.value("username").toString(), "grace");
    EXPECT_EQ(stored.value("createdAt").toString(), "2024-11-25T08:30:12.123Z");
}

TEST_F(SharedPreferencesHelperTest, TheFirstFailedWriteEndsTheLocalProfile)
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());

    const auto failed = awaitDone([&](QObject *context, Completion<Done> done) {
        writeLocalProfile({ "u3", "a@b.co", "a", "now" }, context, std::move(done));
    });
    ASSERT_FALSE(failed.ok());
    // Every key would fail at this path, so naming "id" shows that the first failure is the one
    // reported.
    EXPECT_EQ(failed.error().message, "The preferences store could not keep \"id\".");
}

// The four keys go together when they are the deleted account's, and only then; every other key
// stays.
TEST_F(SharedPreferencesHelperTest, RemovingTheProfileTakesTheFourKeysOfThatAccountOnly)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const LocalProfile ada { "u1", "ada@example.com", "ada", "2024-11-25T08:30:12.123Z" };
    ASSERT_TRUE(awaitDone([&](QObject *context, Completion<Done> done) {
                    writeLocalProfile(ada, context, std::move(done));
                }).ok());
    QSettings().setValue("windowFrame", QRect(10, 20, 420, 780));
    const auto remove = [](const QString &uid) {
        return awaitDone([&](QObject *context, Completion<Done> done) {
            removeLocalProfile(uid, context, std::move(done));
        });
    };

    ASSERT_TRUE(remove("u2").ok()); // another account's deletion
    // The stored id is "u1", so "u2" matches nothing: the call succeeds and the 4 profile keys
    // plus windowFrame remain.
    EXPECT_EQ(QSettings().allKeys().size(), 5);
    ASSERT_TRUE(remove("u1").ok());
    EXPECT_EQ(QSettings().allKeys(), QStringList { "windowFrame" });
}

// A profile write on a full disk fails and says so; once there is room again, the next write of
// any key (the window's frame, at close) must not bring the failed one back beside the earlier
// account's keys.
TEST_F(SharedPreferencesHelperTest, AProfileThatCouldNotBeWrittenNeverComesBackLater)
{
    testing::SmallDisk disk;
    // Without a mounted small disk the test cannot provoke a full one, so it is skipped with the
    // reason and not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.filePath("config"));
    const auto writeProfile = [](const LocalProfile &profile) {
        return awaitDone([&](QObject *context, Completion<Done> done) {
            writeLocalProfile(profile, context, std::move(done));
        });
    };
    const LocalProfile ada { "u1", "ada@example.com", "ada", "2024-11-25T08:30:12.123Z" };
    // Must succeed while there is room: these values are the baseline for all the later checks.
    ASSERT_TRUE(writeProfile(ada).ok());

    disk.fill();
    EXPECT_FALSE(
        writeProfile({ "u2", "grace@example.com", "grace", "2025-01-01T00:00:00.000Z" }).ok());
    disk.makeRoom();
    {
        // QSettings objects on one file share their unsaved changes within a process. Had the
        // failed "u2" values stayed pending, this object's write on leaving the scope would save
        // them too.
        QSettings frame;
        frame.setValue("windowFrame", QRect(10, 20, 420, 780));
    }

    QSettings stored;
    EXPECT_EQ(stored.value("windowFrame").toRect(), QRect(10, 20, 420, 780));
    EXPECT_EQ(stored.value("id").toString(), ada.id);
    EXPECT_EQ(stored.value("email").toString(), ada.email);
    EXPECT_EQ(stored.value("username").toString(), ada.username);
    EXPECT_EQ(stored.value("createdAt").toString(), ada.createdAt);

    // A removal that cannot be kept fails, and leaves the four keys where they were.
    disk.fill();
    const auto removed = awaitDone([&](QObject *context, Completion<Done> done) {
        removeLocalProfile(ada.id, context, std::move(done));
    });
    // Asserted, not expected, because error() is read next and needs a failed result.
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().code, "write-failed");
    disk.makeRoom();
    // Again an unrelated write that would carry out a removal still pending in memory, so the id
    // is checked only after it.
    QSettings().setValue("windowFrame", QRect(0, 0, 420, 780));
    EXPECT_EQ(QSettings().value("id").toString(), ada.id);
}

} // namespace
} // namespace mensurio
