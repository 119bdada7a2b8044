// Account data on disk: its folders 0700 and its files 0600, set when they are made and mended
// when found wider.

#include "accounts/shared_preferences_helper.h"
#include "services/document_cache.h"
#include "services/private_files.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace mensurio {
namespace {

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A path that
// cannot be examined gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const QString &path)
{
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

void setMode(const QString &path, mode_t mode)
{
    // A failed ASSERT returns from this helper only: the test is marked as failed, but its next
    // lines still run.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Files made by others are as open as the usual umask leaves them.
class PrivateFilesTest : public ::testing::Test
{
protected:
    // The mask belongs to the whole process, so TearDown restores it. Under 022 a plainly made
    // file gets 0644 and a folder 0755, so a result of 0600 or 0700 has to come from the code
    // under test.
    void SetUp() override { previousMask = ::umask(022); }
    void TearDown() override { ::umask(previousMask); }

    QTemporaryDir root;
    mode_t previousMask = 0;
};

TEST_F(PrivateFilesTest, MadePrivateAndMendedButNeverWidened)
{
    // None of the three levels exists yet, so the parents made on the way are checked as well as
    // the last folder.
    const QString nested = root.filePath("a/b/c");
    ASSERT_TRUE(makePrivateFolder(nested));
    for (const char *folder : { "a", "a/b", "a/b/c" })
        EXPECT_EQ(modeOf(root.filePath(folder)), 0700U) << folder;

    const QString file = root.filePath("d/profile.conf");
    ASSERT_TRUE(makePrivateFile(file));
    EXPECT_EQ(modeOf(root.filePath("d")), 0700U);
    EXPECT_EQ(modeOf(file), 0600U);

    // Found wider: narrowed, with the content kept.
    {
        // The block closes the file, so "kept" has left the buffer before the mode is changed and
        // mended.
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    setMode(file, 0644);
    setMode(root.filePath("d"), 0755);
    ASSERT_TRUE(makePrivateFile(file));
    EXPECT_EQ(modeOf(root.filePath("d")), 0700U);
    EXPECT_EQ(modeOf(file), 0600U);
    QFile reread(file);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), "kept");

    // Already narrower: left so.
    setMode(file, 0400);
    // Setting 0600 outright would give back the write bit here: mending may take bits away but not
    // add any.
    ASSERT_TRUE(makePrivateFile(file));
    EXPECT_EQ(modeOf(file), 0400U);
}

TEST_F(PrivateFilesTest, APathThatCannotBeMadeIsReported)
{
    // A regular file stands where a folder would be needed, so both calls fail whatever rights the
    // user running the tests has.
    QFile blocker(root.filePath("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(makePrivateFolder(root.filePath("a-file/below")));
    EXPECT_FALSE(makePrivateFile(root.filePath("a-file/below/x")));
}

TEST_F(PrivateFilesTest, TheDocumentCacheAndItsJournalAreTheUsersOnly)
{
    const QString file = root.filePath("data/Mensurio/cache.sqlite");
    {
        DocumentCache cache(file);
        cache.store("p/users/a", { QByteArray(R"({"email":{"stringValue":"a@b.c"}})") });
        EXPECT_EQ(modeOf(root.filePath("data/Mensurio")), 0700U);
        // The journal files hold document data too. They are checked while the cache is open,
        // since SQLite normally removes them when the last connection closes.
        for (const char *suffix : { "", "-wal", "-shm" }) {
            ASSERT_TRUE(QFile::exists(file + suffix)) << suffix;
            EXPECT_EQ(modeOf(file + suffix), 0600U) << suffix;
        }
    }
    // A cache left open to all by an earlier version is mended when it is opened.
    setMode(root.filePath("data/Mensurio"), 0755);
    setMode(file, 0644);
    // Opening alone must narrow the modes, as nothing is stored this time; the lookup shows that
    // the content outlived it.
    DocumentCache reopened(file);
    ASSERT_TRUE(reopened.find("p/users/a").has_value());
    EXPECT_EQ(modeOf(root.filePath("data/Mensurio")), 0700U);
    EXPECT_EQ(modeOf(file), 0600U);
}

TEST_F(PrivateFilesTest, TheLocalProfileIsTheUsersOnly)
{
    QCoreApplication::setOrganizationName("Mensurio Tests");
    // Moves the user's settings into the temporary folder. The path and the organisation name
    // together decide the file, so both are set before the first QSettings is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.path());
    // The first pass writes where no profile exists. The second widens the file and folder the
    // first one left, then expects one more write to narrow both.
    for (const bool mended : { false, true }) {
        SCOPED_TRACE(mended ? "an existing profile open to all" : "a new profile");
        const QString file = QSettings().fileName();
        if (mended) {
            setMode(QFileInfo(file).absolutePath(), 0755);
            setMode(file, 0644);
        }
        QEventLoop loop;
        QObject context;
        std::optional<bool> written;
        SharedPreferencesHelper::setEmail("ada@example.com", &context, [&](const Result<Done> &r) {
            written = r.ok();
            loop.quit();
        });
        loop.exec();
        ASSERT_EQ(written, true);
        EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700U);
        EXPECT_EQ(modeOf(file), 0600U);
    }
    // The name is shared by the whole process, so it is cleared for the tests that follow.
    QCoreApplication::setOrganizationName({});
}

} // namespace
} // namespace mensurio
