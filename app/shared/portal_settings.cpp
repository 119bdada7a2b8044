/*
 * Turns the portal's replies and change signals into one signal, settingSaid, with the value
 * unwrapped. The constructor subscribes to changes, then sends one asynchronous Read for each
 * setting; the answers arrive later through the event loop. Error replies and changes to settings
 * not asked for are dropped.
 */
#include "portal_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <algorithm>

namespace mensurio {
namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read wraps the value in a variant of its own, and a signal's value is one too.
QVariant unwrapped(QVariant value)
{
    // A loop copes with any depth of wrapping, and a plain value comes back as it is.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSettings::PortalSettings(std::vector<Setting> settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the reads, so that a change made while they are under way is not missed.
    bus.connect(portal, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    for (const auto &[group, key] : m_settings) {
        QDBusMessage read = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        read << group << key;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        // The lambda holds copies of group and key, as the answer comes after the loop has ended.
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group = group, key = key](QDBusPendingCallWatcher *answered) {
                    const QDBusPendingReply<QVariant> reply = *answered;
                    if (!reply.isError())
                        emit settingSaid(group, key, unwrapped(reply.value()));
                    answered->deleteLater();
                });
    }
}

void PortalSettings::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // The indexes below need all three arguments: namespace, key and value, in that order.
    if (arguments.size() != 3)
        return;
    const Setting setting { arguments[0].toString(), arguments[1].toString() };
    if (std::find(m_settings.begin(), m_settings.end(), setting) != m_settings.end())
        emit settingSaid(setting.first, setting.second, unwrapped(arguments[2]));
}

} // namespace mensurio
