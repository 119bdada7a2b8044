#include <QGuiApplication>
#include <gtest/gtest.h>

// Windows need a GUI application; the tests run it headless (QT_QPA_PLATFORM=offscreen).
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
