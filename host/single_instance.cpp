#include "single_instance.h"

#include "services/private_files.h"
#include "services/profile_id.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mensurio {
namespace {

const QByteArray raiseRequest = "raise\n";
const QByteArray acknowledgement = "ok\n";
// The longest line either side takes; a connection that sends more is closed.
constexpr qint64 maxLineBytes = 16;
// Connections served at once; one more is closed at once.
constexpr int maxConnections = 4;

#ifdef Q_OS_UNIX
// Whether the folder is this user's alone: a folder, owned by the user, that nobody else may
// enter or change.
bool isPrivateFolder(const QString &path)
{
    struct stat status = {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
        && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// Whether the other end of the local socket runs as this user.
bool peerIsThisUser(const QLocalSocket &socket)
{
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
#if defined(SO_PEERCRED)
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(descriptor, &uid, &gid) == 0 && uid == ::getuid();
#endif
}
#else
bool isPrivateFolder(const QString &path)
{
    return !path.isEmpty() && QDir(path).exists();
}
bool peerIsThisUser(const QLocalSocket & /*socket*/)
{
    return true; // a named pipe is the user's own
}
#endif

// The folder for the socket: the session's runtime folder, when it is this user's alone, else a
// folder of the app's own data, which is made so.
QString socketFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return makePrivateFolder(own) && isPrivateFolder(own) ? own : QString();
}

// What makes two starts the same app: the preferences they write (and so the user and profile),
// the window system and the display they show on.
QString socketName()
{
    const QByteArray identity = preferencesProfileId().toUtf8() + '\n'
        + QGuiApplication::platformName().toUtf8() + '\n' + qgetenv("DISPLAY") + '\n'
        + qgetenv("WAYLAND_DISPLAY");
    return QStringLiteral("mensurio-")
        + QString::fromLatin1(
               QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16));
}

// Reads one line of at most maxLineBytes from what has arrived; empty while it is not whole, and
// std::nullopt once the socket has said more than a line can hold.
std::optional<QByteArray> lineFrom(QLocalSocket &socket, QByteArray &pending)
{
    pending += socket.read(maxLineBytes + 1 - pending.size());
    const qsizetype end = pending.indexOf('\n');
    if (end >= 0)
        return pending.left(end + 1);
    if (pending.size() > maxLineBytes)
        return std::nullopt;
    return QByteArray();
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    if (const QString folder = socketFolder(); !folder.isEmpty())
        m_path = QDir(folder).filePath(socketName());
}

SingleInstance::HandOver SingleInstance::handOverToRunningApp()
{
    if (m_path.isEmpty())
        return HandOver::none;
    QLocalSocket socket;
    socket.setReadBufferSize(maxLineBytes + 1);
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        // Nobody there, or a socket left behind; anything else is an app that takes no more
        // connections, which a second window would only take the socket from.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError
                || error == QLocalSocket::ConnectionRefusedError
            ? HandOver::none
            : HandOver::notAnswering;
    }
    if (!peerIsThisUser(socket))
        return HandOver::none;
    const QDeadlineTimer deadline(answerTimeoutMs);
    socket.write(raiseRequest);
    QByteArray pending;
    while (!deadline.hasExpired()) {
        if (!socket.bytesAvailable()
            && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        const auto line = lineFrom(socket, pending);
        if (!line)
            break;
        if (*line == acknowledgement) {
            socket.disconnectFromServer();
            return HandOver::done;
        }
        if (!line->isEmpty())
            break;
    }
    return HandOver::notAnswering;
}

void SingleInstance::raiseOnLaterStarts(QWindow &window)
{
    if (m_path.isEmpty()) {
        qInfo("A second start of the app will open a second window: there is no folder of this "
              "user's alone for the socket that finds it.");
        return;
    }
    QLocalServer::removeServer(m_path); // one left by an app that did not end well
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(maxConnections);
    if (!m_server.listen(m_path)) {
        qInfo().noquote() << "A second start of the app will open a second window:"
                          << m_server.errorString();
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, &window, [this, &window] {
        while (QLocalSocket *later = m_server.nextPendingConnection()) {
            connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
            if (m_connections >= maxConnections || !peerIsThisUser(*later)) {
                later->abort();
                later->deleteLater();
                continue;
            }
            serve(*later, window);
        }
    });
}

void SingleInstance::serve(QLocalSocket &later, QWindow &window)
{
    ++m_connections;
    later.setReadBufferSize(maxLineBytes + 1);
    connect(&later, &QObject::destroyed, this, [this] { --m_connections; });
    // Each connection gets a moment: one that says nothing, or never goes, is closed.
    QTimer::singleShot(answerTimeoutMs, &later, [&later] { later.abort(); });
    auto pending = std::make_shared<QByteArray>();
    connect(&later, &QLocalSocket::readyRead, &later, [&later, &window, pending] {
        const auto line = lineFrom(later, *pending);
        if (line && line->isEmpty())
            return; // not whole yet
        if (line != raiseRequest) {
            later.abort();
            return;
        }
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.requestActivate();
        // The later start closes the connection once it has read this: closed from here first,
        // it could not tell a closed connection from an app that is not answering.
        later.write(acknowledgement);
    });
}

} // namespace mensurio
