#include "keychain_entry.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>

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

// Starts the job and hands its outcome to done once: when it finishes, or as a timeout when it
// has not finished in time (if it has one); neither once context is gone. The job deletes itself
// when it finishes, whenever that is.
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
                     [finish, outcome](QKeychain::Job *finished) { finish(outcome(*finished)); });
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
        [job](const QKeychain::Job &finished) -> Result<std::optional<QByteArray>> {
            if (finished.error() == QKeychain::EntryNotFound)
                return std::optional<QByteArray>();
            if (finished.error() != QKeychain::NoError)
                return keychainError(finished);
            return std::optional(job->binaryData());
        });
}

void KeychainEntry::write(const QByteArray &secret, QObject *context, Completion<Done> done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setBinaryData(secret);
    run<Done>(job, std::nullopt, context, std::move(done),
              [](const QKeychain::Job &finished) -> Result<Done> {
                  if (finished.error() != QKeychain::NoError)
                      return keychainError(finished);
                  return Done {};
              });
}

void KeychainEntry::remove(QObject *context, Completion<Done> done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    run<Done>(job, std::nullopt, context, std::move(done),
              [](const QKeychain::Job &finished) -> Result<Done> {
                  if (finished.error() != QKeychain::NoError
                      && finished.error() != QKeychain::EntryNotFound)
                      return keychainError(finished);
                  return Done {};
              });
}

} // namespace mensurio
