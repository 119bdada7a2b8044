// The look follows the desktop's contrast preference as the real desktop portal gives it: read at
// start and followed as it changes. Run beside the portal by tests/support/with_desktop_portal.sh.

#include "shared/desktop_contrast.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace mensurio {
namespace {

bool setGnomeHighContrast(bool on)
{
    return QProcess::execute(QStringLiteral("gsettings"),
                             { "set", "org.gnome.desktop.a11y.interface", "high-contrast",
                               on ? "true" : "false" })
        == 0;
}

TEST(DesktopContrastFollowsTheDesktop, GnomesHighContrastSettingAtStartAndAsItChanges)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run beside the portal: tests/support/with_desktop_portal.sh";
    ASSERT_TRUE(setGnomeHighContrast(true)); // before the app first asks
    const DesktopContrast &contrast = DesktopContrast::instance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return contrast.high(); })) << "not read at start";
    ASSERT_TRUE(setGnomeHighContrast(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !contrast.high(); })) << "the change not followed";
    ASSERT_TRUE(setGnomeHighContrast(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return contrast.high(); })) << "the change not followed";
}

} // namespace
} // namespace mensurio
