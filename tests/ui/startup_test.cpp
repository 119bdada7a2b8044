// Start-up in a real window, headless: the order of its steps and its two failures.

#include "shell/app_startup.h"
#include "shell/environment_file.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mensurio {
namespace {

// Writes text to "env" in the folder and returns its path. The file is closed when the function
// returns, so the text is on disk for the reader; a second call for the same folder replaces it.
QString fileWith(const QTemporaryDir &folder, const QByteArray &text)
{
    QString path = folder.filePath("env");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

TEST(Startup, MountsTheConverterWithTheDocumentStoreSettingsAlreadyGiven)
{
    QQuickView view;
    const auto session = startApp(view);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(view.rootObject(), nullptr);
    EXPECT_TRUE(session->cloud->store().settings().persistenceEnabled);
    EXPECT_FALSE(session->cloud->store().settings().ignoreUndefinedProperties);
    EXPECT_EQ(session->environment.value("MENSURIO_ENVIRONMENT"), "desktop");
    EXPECT_NE(view.rootObject()->findChild<QQuickItem *>("row0"), nullptr);
}

TEST(Startup, AMissingOrEmptyEnvironmentFileLeavesTheWindowEmpty)
{
    QTemporaryDir folder;
    // The second file exists but holds only blanks and line ends, so it yields no entries and ends
    // like the missing one: no session and no root object.
    for (const QString &path : { folder.filePath("missing"), fileWith(folder, "  \n\n") }) {
        QQuickView view;
        EXPECT_EQ(startApp(view, path), nullptr) << path.toStdString();
        EXPECT_EQ(view.rootObject(), nullptr);
    }
}

TEST(EnvironmentFile, ReadsKeyValueLinesWhateverTheyHold)
{
    QTemporaryDir folder;
    // Of the five kinds of line only two become entries: the comment, the blank line and the line
    // without "=" are skipped. API_URL is split at its first "=", so the later one stays in the
    // value.
    const auto entries = loadEnvironmentFile(
        fileWith(folder, "# a comment\nAPI_URL = https://example.com/a=b\n\nEMPTY=\nnot a pair\n"));
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value("API_URL"), "https://example.com/a=b");
    EXPECT_EQ(entries.value("EMPTY"), "");
    EXPECT_THROW(loadEnvironmentFile(folder.filePath("missing")), EnvironmentFileError);
}

} // namespace
} // namespace mensurio
