#include "single_instance.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSettings>
#include <QWindow>

namespace mensurio {
namespace {

// What makes two starts the same app: the preferences they write (and so the user), the window
// system and the display they show on.
QString instanceName()
{
    const QByteArray identity = QSettings().fileName().toUtf8() + '\n'
        + QGuiApplication::platformName().toUtf8() + '\n' + qgetenv("DISPLAY") + '\n'
        + qgetenv("WAYLAND_DISPLAY");
    return QStringLiteral("mensurio-")
        + QString::fromLatin1(
               QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16));
}

constexpr int handOverTimeoutMs = 1000;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), m_name(instanceName()) { }

bool SingleInstance::handOverToRunningApp()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(handOverTimeoutMs))
        return false; // nobody there, or a socket left behind
    socket.write("raise\n");
    socket.waitForBytesWritten(handOverTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::raiseOnLaterStarts(QWindow &window)
{
    QLocalServer::removeServer(m_name); // one left by an app that did not end well
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name)) {
        qInfo().noquote() << "A second start of the app will open a second window:"
                          << m_server.errorString();
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, &window, [this, &window] {
        // What a later start says does not matter: it was started. It closes the connection
        // itself; closed from here first, it could not tell a closed one from a refused one.
        while (QLocalSocket *later = m_server.nextPendingConnection())
            connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.requestActivate();
    });
}

} // namespace mensurio
