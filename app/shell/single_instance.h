#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWindow;

namespace mensurio {

// One running app per user, display and preferences, as desktop apps are: a second start (a
// double click on the launcher) hands over to the first, which raises and activates its window,
// and exits. Both would otherwise write the same profile and cache. The two meet on a local
// socket that only this user may open; a socket left by an app that crashed is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    // Whether a running app took this start over; this one then ends without a window.
    bool handOverToRunningApp();
    // From now on, a later start raises and activates the window.
    void raiseOnLaterStarts(QWindow &window);

private:
    QString m_name;
    QLocalServer m_server;
};

} // namespace mensurio
