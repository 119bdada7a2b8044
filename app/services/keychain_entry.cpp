#include "keychain_entry.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>
#ifdef MENSURIO_SECRET_SERVICE
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace mensurio {
namespace {

const QString keychainService = QStringLiteral("keychain");

ServiceError keychainError(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return { keychainService, QStringLiteral("access-denied"), job.errorString() };
    default:
        return { keychainService, QStringLiteral("unavailable"), job.errorString() };
    }
}

ServiceError lockedError()
{
    return { keychainService, QStringLiteral("locked"),
             QStringLiteral("The keychain is locked, and nobody has unlocked it.") };
}

// Tells done whether the Secret Service's default collection, where the entries are, is locked:
// libsecret answers a read there that it cannot unlock (nobody to type the password) as no
// entry at all, which the service's own word tells apart. Anything it cannot say is "no".
void whetherLocked(QObject *context, std::function<void(bool)> done)
{
#ifdef MENSURIO_SECRET_SERVICE
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher *answered) {
                         answered->deleteLater();
                         const QDBusPendingReply<QDBusVariant> locked = *answered;
                         done(!locked.isError() && locked.value().variant().toBool());
                     });
#else
    Q_UNUSED(context);
    done(false); // elsewhere the keychain reports a locked one as an error of its own
#endif
}

// Starts the job and hands its outcome to done once: when outcome gives it, after the job has
// finished, or as a timeout when it has not come in time (if there is one); neither once context
// is gone. The job deletes itself when it finishes, whenever that is.
template<typename T, typename Outcome>
void run(QKeychain::Job *job, std::optional<std::chrono::milliseconds> timeout, QObject *context,
         Completion<T> done, Outcome outcome)
{
    auto pending = std::make_shared<Completion<T>>(std::move(done));
    const auto finish = [pending](const Result<T> &result) {
        if (*pending)
            std::exchange(*pending, nullptr)(result);
    };
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [finish, outcome](QKeychain::Job *finished) { outcome(*finished, finish); });
    if (timeout) {
        QTimer::singleShot(*timeout, context, [finish, milliseconds = timeout->count()] {
            finish(ServiceError {
                keychainService, QStringLiteral("timeout"),
                QStringLiteral("The keychain did not answer within %1 ms.").arg(milliseconds) });
        });
    }
    job->start();
}

} // namespace

KeychainEntry::KeychainEntry(QString service, QString key, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_key(std::move(key))
{ }

void KeychainEntry::read(QObject *context, Completion<std::optional<QByteArray>> done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    run<std::optional<QByteArray>>(
        job, m_timeout, context, std::move(done),
        [job, context](const QKeychain::Job &finished, const auto &finish) {
            if (finished.error() == QKeychain::EntryNotFound) {
                whetherLocked(context, [finish](bool locked) {
                    finish(locked ? Result<std::optional<QByteArray>>(lockedError())
                                  : Result<std::optional<QByteArray>>(std::nullopt));
                });
            } else if (finished.error() != QKeychain::NoError) {
                finish(keychainError(finished));
            } else {
                finish(std::optional(job->binaryData()));
            }
        });
}

void KeychainEntry::write(const QByteArray &secret, QObject *context, Completion<Done> done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setBinaryData(secret);
    run<Done>(job, std::nullopt, context, std::move(done),
              [](const QKeychain::Job &finished, const auto &finish) {
                  if (finished.error() != QKeychain::NoError)
                      finish(keychainError(finished));
                  else
                      finish(Done {});
              });
}

void KeychainEntry::remove(QObject *context, Completion<Done> done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    run<Done>(job, std::nullopt, context, std::move(done),
              [context](const QKeychain::Job &finished, const auto &finish) {
                  if (finished.error() != QKeychain::NoError
                      && finished.error() != QKeychain::EntryNotFound) {
                      finish(keychainError(finished));
                      return;
                  }
                  // Nothing removed from a locked collection can have been removed.
                  whetherLocked(context, [finish](bool locked) {
                      finish(locked ? Result<Done>(lockedError()) : Result<Done>(Done {}));
                  });
              });
}

} // namespace mensurio
