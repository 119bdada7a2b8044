#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class QDBusMessage;

namespace mensurio {

// Some of the desktop's settings as the desktop portal (org.freedesktop.portal.Settings) gives
// them: each read once, without waiting, and again at every change the portal announces. Asks
// only a session bus that is there: asking for one where none runs would start one, which would
// outlive the app. Without a portal, or a setting, nothing is said.
class PortalSettings : public QObject
{
    Q_OBJECT

public:
    using Setting = std::pair<QString, QString>; // namespace, key

    PortalSettings(std::vector<Setting> settings, QObject *parent);

signals:
    void settingSaid(const QString &group, const QString &key, const QVariant &value);

private slots:
    // The portal's SettingChanged, whole: Qt's D-Bus refuses a typed slot for its variant.
    void settingChanged(const QDBusMessage &message);

private:
    std::vector<Setting> m_settings;
};

} // namespace mensurio
