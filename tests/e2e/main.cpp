#include <QGuiApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

// The app's window, headless unless told otherwise.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Mensurio Tests"));
    // The app's debug lines, which are off outside the tests, and which some tests read.
    QLoggingCategory::setFilterRules(QStringLiteral("mensurio.trace=true"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
