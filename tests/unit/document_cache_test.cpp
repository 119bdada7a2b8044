#include "services/document_cache.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mensurio {
namespace {

TEST(DocumentCache, KeepsDocumentsAndKnownMissingOnesAcrossARestart)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("cache/documents.sqlite");
    {
        DocumentCache cache(file);
        EXPECT_EQ(cache.find("p/users/a"), std::nullopt);
        cache.store("p/users/a", { QByteArray(R"({"email":{"stringValue":"a@b.c"}})") });
        cache.store("p/users/gone", { std::nullopt });
        cache.store("p/users/a", { QByteArray(R"({"email":{"stringValue":"new@b.c"}})") });
    }
    DocumentCache reopened(file);
    const auto entry = reopened.find("p/users/a");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->fields, QByteArray(R"({"email":{"stringValue":"new@b.c"}})"));
    const auto missing = reopened.find("p/users/gone");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->fields, std::nullopt);
    EXPECT_EQ(reopened.find("p/users/' OR 1=1 --"), std::nullopt);
}

TEST(DocumentCache, SetsACorruptFileAsideAndStartsEmpty)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("documents.sqlite");
    {
        QFile garbage(file);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, '\x5a'));
    }
    DocumentCache cache(file);
    EXPECT_EQ(cache.find("p/users/a"), std::nullopt);
    cache.store("p/users/a", { QByteArray("{}") });
    EXPECT_TRUE(cache.find("p/users/a").has_value());
    const auto setAside = QDir(folder.path()).entryList({ "documents.sqlite.corrupt-*" });
    EXPECT_EQ(setAside.size(), 1);
}

// Only a file SQLite calls corrupt is set aside: one it cannot open (here a folder in its place)
// is left as it is, and the cache keeps nothing for now.
TEST(DocumentCache, AFileThatCannotBeOpenedIsNotSetAside)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("documents.sqlite");
    ASSERT_TRUE(QDir().mkpath(file));
    DocumentCache cache(file);
    cache.store("p/users/a", { QByteArray("{}") });
    EXPECT_EQ(cache.find("p/users/a"), std::nullopt);
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList({ "*.corrupt-*" }, QDir::AllEntries), QStringList());
}

// A full disk is no corruption: the cache keeps its file and its write-ahead log, answers reads
// as long as it can open, skips the writes it cannot make, and works again once there is room.
TEST(DocumentCache, AFullDiskLeavesTheCacheAsItIs)
{
    testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString file = disk.filePath("documents.sqlite");
    const QByteArray fields = R"({"email":{"stringValue":"a@b.c"}})";
    {
        DocumentCache cache(file);
        cache.store("p/users/a", { fields });
        // A second copy of the files while the cache is open: a cache left by a crash, whose
        // last committed write is still in its write-ahead log.
        for (const char *part : { "", "-wal" })
            ASSERT_TRUE(QFile::copy(file + part, disk.filePath("crashed.sqlite") + part));

        disk.fill();
        cache.store("p/users/b", { fields });
        EXPECT_EQ(cache.find("p/users/b"), std::nullopt);
        const auto read = cache.find("p/users/a");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->fields, fields);
    }
    {
        DocumentCache crashed(disk.filePath("crashed.sqlite")); // opened with the disk full
        crashed.find("p/users/a");
        crashed.store("p/users/b", { fields });
    }
    EXPECT_EQ(QDir(disk.filePath({})).entryList({ "*.corrupt-*" }), QStringList());

    disk.makeRoom();
    for (const QString &name :
         { QStringLiteral("documents.sqlite"), QStringLiteral("crashed.sqlite") }) {
        DocumentCache cache(disk.filePath(name));
        const auto read = cache.find("p/users/a");
        ASSERT_TRUE(read.has_value()) << name.toStdString();
        EXPECT_EQ(read->fields, fields);
        cache.store("p/users/b", { fields });
        EXPECT_TRUE(cache.find("p/users/b").has_value()) << name.toStdString();
    }
}

// Opened again with the disk full (after a restart), the cache still serves the copy that a
// clean end left, and writes again once there is room, without being opened anew. A copy whose
// last write is only in its write-ahead log cannot be read without writing; it is kept whole
// until there is room.
TEST(DocumentCache, OnAFullDiskTheCopyIsStillReadAndWrittenOnceThereIsRoom)
{
    testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QByteArray fields = R"({"email":{"stringValue":"a@b.c"}})";
    const QString file = disk.filePath("documents.sqlite");
    const QString crashed = disk.filePath("crashed.sqlite");
    {
        DocumentCache cache(file);
        cache.store("p/users/a", { fields });
        for (const char *part : { "", "-wal" })
            ASSERT_TRUE(QFile::copy(file + part, crashed + part));
    }
    disk.fill();
    {
        DocumentCache cache(file);
        const auto read = cache.find("p/users/a");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->fields, fields);
        cache.store("p/users/b", { fields });
        EXPECT_EQ(cache.find("p/users/b"), std::nullopt);
        EXPECT_TRUE(cache.find("p/users/a").has_value());

        disk.makeRoom();
        cache.store("p/users/b", { fields });
        EXPECT_TRUE(cache.find("p/users/b").has_value());
    }
    disk.fill();
    EXPECT_EQ(DocumentCache(crashed).find("p/users/a"), std::nullopt);
    disk.makeRoom();
    const auto read = DocumentCache(crashed).find("p/users/a");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->fields, fields);
    EXPECT_EQ(QDir(disk.filePath({})).entryList({ "*.corrupt-*" }), QStringList());
}

} // namespace
} // namespace mensurio
