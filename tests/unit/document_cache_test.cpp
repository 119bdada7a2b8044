#include "services/document_cache.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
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

} // namespace
} // namespace mensurio
