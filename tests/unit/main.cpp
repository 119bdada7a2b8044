#include <QCoreApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

// Qt's SQL drivers and event loop need an application object.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The app's debug lines, which are off outside the tests, and which some tests read.
    QLoggingCategory::setFilterRules(QStringLiteral("mensurio.trace=true"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
