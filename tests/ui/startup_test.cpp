// Start-up in a real window, headless: the order of its steps and its two failures.

#include "converter/convert_page_model.h"
#include "shell/account_services.h"
#include "shell/app_startup.h"
#include "shell/environment_file.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mensurio {
namespace {

// Starts the app in a view and checks what the session then holds, that services given to one QML
// engine stay out of the others, and how an environment file is parsed. Start-up answers a bad
// file with null and a view without a root object, while the parser throws when the file is
// missing. The files are written to a temporary folder owned by the test, under one fixed name, so
// a second one in the same folder replaces the first.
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
    // The converter's model was handed the session's services, through its engine.
    const auto *converter = view.rootObject()->findChild<ConvertPageModel *>();
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->services(), session->services.get());
    EXPECT_EQ(session->services->cloud(), session->cloud.get());
    EXPECT_NE(converter->accountRefresh(), nullptr);
}

// What QML reads as AccountServices in an engine.
QObject *singletonOf(QQmlEngine &engine)
{
    // Lets the engine look for modules in the compiled-in resources, where the import of Mensurio
    // below has to resolve.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Mensurio\nQtObject { property var services: "
                      "AccountServices }",
                      QUrl());
    const std::unique_ptr<QObject> object(component.create());
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    return object ? object->property("services").value<QObject *>() : nullptr;
}

TEST(AccountServices, EachEngineHasThoseItWasGivenAndOnlyThoseOrNone)
{
    // On the heap behind a QPointer, which turns null if an engine deletes the object, so the
    // check after the block can tell.
    QPointer<AccountServices> first = new AccountServices(nullptr);
    AccountServices second(nullptr);
    {
        // The inner block destroys all three engines before ownership is checked.
        QQmlEngine firstEngine;
        QQmlEngine secondEngine;
        QQmlEngine withoutServices;
        first->provideTo(firstEngine);
        second.provideTo(secondEngine);
        EXPECT_EQ(singletonOf(firstEngine), first.data());
        EXPECT_EQ(singletonOf(secondEngine), &second);
        // An engine given nothing still gets an object of its own, one whose services are null.
        auto *none = qobject_cast<AccountServices *>(singletonOf(withoutServices));
        ASSERT_NE(none, nullptr);
        EXPECT_NE(none, first.data());
        EXPECT_NE(none, &second);
        EXPECT_EQ(none->cloud(), nullptr);
        EXPECT_EQ(none->recovery(), nullptr);
    }
    // The engines leave the services they were given to their owner.
    ASSERT_FALSE(first.isNull());
    delete first.data();
}

TEST(Startup, AMissingOrEmptyEnvironmentFileLeavesTheWindowEmpty)
{
    QTemporaryDir folder;
    for (const QString &path : { folder.filePath("missing"), fileWith(folder, "  \n\n") }) {
        // A fresh view for each path, so that no root object can be left over from the one before.
        QQuickView view;
        EXPECT_EQ(startApp(view, path), nullptr) << path.toStdString();
        EXPECT_EQ(view.rootObject(), nullptr);
    }
}

TEST(EnvironmentFile, ReadsKeyValueLinesWhateverTheyHold)
{
    QTemporaryDir folder;
    // Only the first "=" splits a line, and the spaces round it go: API_URL keeps "a=b" at its
    // end. The comment, the blank line and the line without "=" give no entry, which leaves two.
    const auto entries = loadEnvironmentFile(
        fileWith(folder, "# a comment\nAPI_URL = https://example.com/a=b\n\nEMPTY=\nnot a pair\n"));
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value("API_URL"), "https://example.com/a=b");
    // A key that is absent would read as empty too; the count of two is what shows that EMPTY was
    // kept.
    EXPECT_EQ(entries.value("EMPTY"), "");
    EXPECT_THROW(loadEnvironmentFile(folder.filePath("missing")), EnvironmentFileError);
}

} // namespace
} // namespace mensurio
