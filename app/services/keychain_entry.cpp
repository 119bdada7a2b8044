#include "keychain_entry.h"

#include "error_codes.h"
#include "keychain_jobs.h"

#include <QTimer>
#include <memory>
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

ServiceError keychainError(const KeychainAnswer &answer)
{
    if (answer.outcome == KeychainAnswer::Outcome::accessDenied)
        return { keychainService, keychainCode::accessDenied, answer.message };
    return { keychainService, keychainCode::unavailable, answer.message };
}

ServiceError lockedError()
{
    return { keychainService, keychainCode::locked,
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
// answered, or as a timeout when it has not come in time (if there is one); neither once context
// is gone. Without the keychain's jobs (their module did not load) the keychain is unavailable.
template<typename T, typename Start, typename Outcome>
void run(Start start, std::optional<std::chrono::milliseconds> timeout, QObject *context,
         Completion<T> done, Outcome outcome)
{
    auto pending = std::make_shared<Completion<T>>(std::move(done));
    const auto finish = [pending](const Result<T> &result) {
        if (*pending)
            std::exchange(*pending, nullptr)(result);
    };
    KeychainJobs *jobs = KeychainJobs::get();
    if (jobs == nullptr) {
        QTimer::singleShot(0, context, [finish] {
            finish(ServiceError { keychainService, keychainCode::unavailable,
                                  QStringLiteral("The keychain's module cannot be loaded.") });
        });
        return;
    }
    if (timeout) {
        QTimer::singleShot(*timeout, context, [finish, milliseconds = timeout->count()] {
            finish(ServiceError {
                keychainService, keychainCode::timeout,
                QStringLiteral("The keychain did not answer within %1 ms.").arg(milliseconds) });
        });
    }
    start(*jobs, [finish, outcome](const KeychainAnswer &answer) { outcome(answer, finish); });
}

} // namespace

KeychainEntry::KeychainEntry(QString service, QString key, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_key(std::move(key))
{ }

void KeychainEntry::read(QObject *context, Completion<std::optional<QByteArray>> done)
{
    run<std::optional<QByteArray>>(
        [this, context](KeychainJobs &jobs, KeychainJobs::Answered answered) {
            jobs.read(m_service, m_key, context, std::move(answered));
        },
        m_timeout, context, std::move(done),
        [context](const KeychainAnswer &answer, const auto &finish) {
            if (answer.outcome == KeychainAnswer::Outcome::entryNotFound) {
                whetherLocked(context, [finish](bool locked) {
                    finish(locked ? Result<std::optional<QByteArray>>(lockedError())
                                  : Result<std::optional<QByteArray>>(std::nullopt));
                });
            } else if (answer.outcome != KeychainAnswer::Outcome::done) {
                finish(keychainError(answer));
            } else {
                finish(std::optional(answer.secret));
            }
        });
}

void KeychainEntry::write(const QByteArray &secret, QObject *context, Completion<Done> done)
{
    run<Done>(
        [this, secret, context](KeychainJobs &jobs, KeychainJobs::Answered answered) {
            jobs.write(m_service, m_key, secret, context, std::move(answered));
        },
        std::nullopt, context, std::move(done),
        [](const KeychainAnswer &answer, const auto &finish) {
            if (answer.outcome != KeychainAnswer::Outcome::done)
                finish(keychainError(answer));
            else
                finish(Done {});
        });
}

void KeychainEntry::remove(QObject *context, Completion<Done> done)
{
    run<Done>(
        [this, context](KeychainJobs &jobs, KeychainJobs::Answered answered) {
            jobs.remove(m_service, m_key, context, std::move(answered));
        },
        std::nullopt, context, std::move(done),
        [context](const KeychainAnswer &answer, const auto &finish) {
            if (answer.outcome != KeychainAnswer::Outcome::done
                && answer.outcome != KeychainAnswer::Outcome::entryNotFound) {
                finish(keychainError(answer));
                return;
            }
            // Nothing removed from a locked collection can have been removed.
            whetherLocked(context, [finish](bool locked) {
                finish(locked ? Result<Done>(lockedError()) : Result<Done>(Done {}));
            });
        });
}

} // namespace mensurio
