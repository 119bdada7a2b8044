#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;
class QWindow;

namespace mensurio {

// One running app per user, display and preferences, as desktop apps are: a second start (a
// double click on the launcher) hands over to the first, which raises and activates its window,
// and exits. Both would otherwise write the same profile and cache. The two meet on a local
// socket in a folder only this user may enter ($XDG_RUNTIME_DIR, or one of the app's own), and
// each side checks that the other is this user. A connection says one short line and gets one
// back; the app serves a few at a time, each for a moment, so that nothing another program sends
// can hold it or fill its memory.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class HandOver {
        none, // no app of this profile runs: this one opens the window
        done, // the running app raised its window
        notAnswering, // an app runs but did not acknowledge in time (stopped or hung)
    };

    // How long a second start waits for the running app's acknowledgement.
    static constexpr int answerTimeoutMs = 2000;

    explicit SingleInstance(QObject *parent = nullptr);

    // The socket's path, or empty when no folder of this user's alone can be had.
    const QString &socketPath() const { return m_path; }

    HandOver handOverToRunningApp();
    // From now on, a later start raises and activates the window.
    void raiseOnLaterStarts(QWindow &window);

private:
    void serve(QLocalSocket &later, QWindow &window);

    QString m_path;
    QLocalServer m_server;
    int m_connections = 0; // served now
};

} // namespace mensurio
