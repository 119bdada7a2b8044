/*
 * Puts QtKeychain behind the KeychainJobs interface. Each call makes a new job for the service,
 * and start gives it the key, connects its end and sets it going. When the job finishes, its error
 * becomes a KeychainAnswer, to which a read adds the secret, and that goes to the caller's
 * answered.
 */
#include "keychain_jobs.h"

#include <QObject>
#include <qt6keychain/keychain.h>
#include <utility>

namespace mensurio {
namespace {

KeychainAnswer answerOf(const QKeychain::Job &job)
{
    // No error gives the default answer, whose outcome is done with no message; whatever has no
    // case of its own counts as failed.
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return { KeychainAnswer::Outcome::entryNotFound, job.errorString(), {} };
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return { KeychainAnswer::Outcome::accessDenied, job.errorString(), {} };
    default:
        return { KeychainAnswer::Outcome::failed, job.errorString(), {} };
    }
}

// Starts the job on the entry, which deletes itself when it has finished; answered hears of it,
// with what finish adds to the answer, unless context has gone.
template<typename Job, typename Finish>
void start(Job *job, const QString &key, QObject *context, KeychainJobs::Answered answered,
           Finish finish)
{
    job->setKey(key);
    job->setAutoDelete(true);
    // With context as the receiver, its destruction drops the connection: the job still runs and
    // deletes itself, but answered is not called. The lambda captures job for its concrete type,
    // since the signal passes only the base, which has no binaryData.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, answered = std::move(answered), finish](QKeychain::Job *) {
                         KeychainAnswer answer = answerOf(*job);
                         finish(*job, answer);
                         answered(answer);
                     });
    job->start();
}

class QtKeychainJobs final : public KeychainJobs
{
public:
    void read(const QString &service, const QString &key, QObject *context,
              Answered answered) override
    {
        start(new QKeychain::ReadPasswordJob(service), key, context, std::move(answered),
              [](const QKeychain::ReadPasswordJob &job, KeychainAnswer &answer) {
                  if (answer.outcome == KeychainAnswer::Outcome::done)
                      answer.secret = job.binaryData();
              });
    }

    void write(const QString &service, const QString &key, const QByteArray &secret,
               QObject *context, Answered answered) override
    {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setBinaryData(secret);
        start(job, key, context, std::move(answered),
              [](const QKeychain::Job &, KeychainAnswer &) {});
    }

    void remove(const QString &service, const QString &key, QObject *context,
                Answered answered) override
    {
        start(new QKeychain::DeletePasswordJob(service), key, context, std::move(answered),
              [](const QKeychain::Job &, KeychainAnswer &) {});
    }
};

} // namespace
} // namespace mensurio

extern "C" Q_DECL_EXPORT mensurio::KeychainJobs *mensurioKeychainJobs()
{
    // One object serves every call; callers get a pointer they do not own and must not delete.
    static mensurio::QtKeychainJobs jobs;
    return &jobs;
}
