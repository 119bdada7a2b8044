/*
 * Runs the linked GoogleTest cases under one QGuiApplication.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

// The app's window, headless unless told otherwise.
int main(int argc, char *argv[])
{
    // Qt picks its platform while constructing the application, so a later default would be
    // ignored; an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Mensurio Tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
