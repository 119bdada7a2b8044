/*
 * Merges the portal's two settings and the command line's choice into one flag, high(), and
 * signals only when that result changes. PortalSettings reports each setting to takeSetting, which
 * stores it through setHigh, while choose writes the override.
 */
#include "desktop_contrast.h"

#include <QQmlEngine>

#ifndef Q_OS_MACOS
#include "portal_settings.h"
#endif

namespace mensurio {
namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.a11y.interface");

} // namespace

DesktopContrast &DesktopContrast::instance()
{
    static DesktopContrast contrast;
    return contrast;
}

DesktopContrast *DesktopContrast::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

DesktopContrast::DesktopContrast()
{
    followDesktop();
}

void DesktopContrast::choose(std::optional<bool> high)
{
    // Taken before the write, since high() is computed from the fields: with m_gnomeHigh already
    // true and no choice made, choose(true) goes from true to true and signals nothing.
    const bool before = this->high();
    m_chosen = high;
    tellIfChanged(before);
}

void DesktopContrast::setHigh(bool &which, bool high)
{
    const bool before = this->high();
    which = high;
    tellIfChanged(before);
}

void DesktopContrast::tellIfChanged(bool before)
{
    if (high() != before)
        emit highChanged();
}

void DesktopContrast::takeSetting(const QString &group, const QString &key, const QVariant &value)
{
    if (group == appearance && key == QLatin1String("contrast"))
        setHigh(m_desktopHigh, value.toUInt() == 1); // 0: no preference, 1: higher
    else if (group == gnomeInterface && key == QLatin1String("high-contrast"))
        setHigh(m_gnomeHigh, value.toBool());
}

#ifndef Q_OS_MACOS
void DesktopContrast::followDesktop()
{
    auto *portal = new PortalSettings({ { appearance, QStringLiteral("contrast") },
                                        { gnomeInterface, QStringLiteral("high-contrast") } },
                                      this);
    // Connecting after the constructor has sent its reads loses no answer, as the replies are
    // delivered later by the event loop.
    connect(portal, &PortalSettings::settingSaid, this, &DesktopContrast::takeSetting);
}
#endif

} // namespace mensurio
