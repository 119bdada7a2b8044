#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace mensurio {

// What one job on an entry of the operating system's keychain came to.
struct KeychainAnswer
{
    enum class Outcome { done, entryNotFound, accessDenied, failed };

    Outcome outcome = Outcome::done;
    QString message; // the keychain's own words, when it did not do the job
    QByteArray secret; // what a read found
};

// The jobs that QtKeychain does on the keychain's entries. On Linux they live in a module of
// their own, loaded when the keychain is first asked for an entry (the read of the kept session,
// after the first frame): QtKeychain brings the Secret Service's libsecret and GLib's gio and
// gobject, which would otherwise be loaded and set up before the window could draw. Each call
// starts one job and hands its answer to answered once, on the calling thread, unless context
// has gone by then.
class KeychainJobs
{
public:
    using Answered = std::function<void(const KeychainAnswer &)>;

    virtual ~KeychainJobs() = default;

    virtual void read(const QString &service, const QString &key, QObject *context,
                      Answered answered)
        = 0;
    virtual void write(const QString &service, const QString &key, const QByteArray &secret,
                       QObject *context, Answered answered)
        = 0;
    virtual void remove(const QString &service, const QString &key, QObject *context,
                        Answered answered)
        = 0;

    // The jobs, loaded by the first call; nullptr when they cannot be, and then the reason is
    // logged once.
    static KeychainJobs *get();
};

} // namespace mensurio

// The jobs' one entry point: the module's on Linux, compiled in elsewhere.
extern "C" mensurio::KeychainJobs *mensurioKeychainJobs();
