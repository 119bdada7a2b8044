#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace mensurio {

// Whether the desktop asks apps for more contrast: the desktop portal's "contrast" setting or
// GNOME's "high-contrast" one on Linux, "Increase contrast" on macOS, followed as they change; a
// choice on the command line (--contrast) goes over it. The screens' colours follow it (Theme).
// Asked without waiting: the first frame may come before the desktop's answer.
class DesktopContrast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool high READ high NOTIFY highChanged FINAL)

public:
    // The one object, which C++ keeps; QML gets it too.
    static DesktopContrast &instance();
    static DesktopContrast *create(QQmlEngine *, QJSEngine *);

    bool high() const { return m_chosen.value_or(m_desktopHigh || m_gnomeHigh); }
    // High or normal contrast whatever the desktop says, or nullopt to follow it again.
    void choose(std::optional<bool> high);

signals:
    void highChanged();

private:
    DesktopContrast();

    // Asks the desktop and listens to its changes; a platform's own code.
    void followDesktop();
    // One setting as the desktop portal gives it: namespace, key and value.
    void takeSetting(const QString &group, const QString &key, const QVariant &value);
    void setHigh(bool &which, bool high);
    void tellIfChanged(bool before);

    std::optional<bool> m_chosen;
    bool m_desktopHigh = false; // the portal's "contrast", or macOS's own
    bool m_gnomeHigh = false;
};

} // namespace mensurio
