#include "desktop_contrast.h"

#include <QQmlEngine>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <functional>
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
    const bool before = this->high();
    m_chosen = high;
    if (this->high() != before)
        emit highChanged();
}

void DesktopContrast::setHigh(bool &which, bool high)
{
    const bool before = this->high();
    which = high;
    if (this->high() != before)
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
namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read wraps the value in a variant of its own, ReadOne does not.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// Hears the portal's changes: Qt's D-Bus connects a signal to a slot by its signature, and takes
// the portal's (namespace, key, variant) only as the whole message.
class SettingListener : public QObject
{
    Q_OBJECT

public:
    using Heard = std::function<void(const QString &, const QString &, const QVariant &)>;
    SettingListener(Heard heard, QObject *parent) : QObject(parent), m_heard(std::move(heard)) { }

public slots:
    void settingChanged(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        if (arguments.size() == 3)
            m_heard(arguments[0].toString(), arguments[1].toString(), unwrapped(arguments[2]));
    }

private:
    Heard m_heard;
};

void DesktopContrast::followDesktop()
{
    // Only a session bus that is there: asking for one where none runs would start one, which
    // would outlive the app.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *listener
        = new SettingListener([this](const QString &group, const QString &key,
                                     const QVariant &value) { takeSetting(group, key, value); },
                              this);
    bus.connect(portal, portalPath, settings, QStringLiteral("SettingChanged"), listener,
                SLOT(settingChanged(QDBusMessage)));
    for (const auto &[group, key] :
         { std::pair { appearance, QStringLiteral("contrast") },
           std::pair { gnomeInterface, QStringLiteral("high-contrast") } }) {
        QDBusMessage read
            = QDBusMessage::createMethodCall(portal, portalPath, settings, QStringLiteral("Read"));
        read << group << key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group = group, key = key](QDBusPendingCallWatcher *answered) {
                    const QDBusPendingReply<QVariant> reply = *answered;
                    // No portal, or a desktop without the setting: no preference.
                    if (!reply.isError())
                        takeSetting(group, key, unwrapped(reply.value()));
                    answered->deleteLater();
                });
    }
}
#endif

} // namespace mensurio

#ifndef Q_OS_MACOS
#include "desktop_contrast.moc"
#endif
