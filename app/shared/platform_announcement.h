#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// Asks the platform's screen reader to speak a text now, where the platform has a call for that
// (VoiceOver's announcement request on macOS). Elsewhere the Announcement item's notification,
// which AT-SPI screen readers speak as it shows, does it alone, and this does nothing.
class PlatformAnnouncement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void post(const QString &text);
};

} // namespace mensurio
