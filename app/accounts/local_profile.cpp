/*
 * Writes or removes the profile kept in the preferences, through SharedPreferencesHelper. A write
 * chains the four setters, each completion starting the next, with a snapshot of the old values to
 * fall back on. A removal first checks whose profile is stored.
 */
#include "local_profile.h"

#include "shared_preferences_helper.h"

#include <QVariantMap>
#include <array>
#include <memory>

namespace mensurio {
namespace {

using Setter = void (*)(const QString &, QObject *, Completion<Done>);

struct Write
{
    Setter set;
    QString value;
};

using Writes = std::array<Write, 4>;

struct ProfileWrite
{
    Writes writes;
    QVariantMap before; // what to return to when a write fails
};

// Starts the write at index next and calls itself from its completion, until next equals the
// number of writes. The shared pointer keeps the values and the snapshot alive between these
// calls.
void writeFrom(const std::shared_ptr<const ProfileWrite> &profile, std::size_t next,
               QObject *context, Completion<Done> done)
{
    if (next == profile->writes.size()) {
        done(Done {});
        return;
    }
    const Write &write = profile->writes[next];
    write.set(write.value, context,
              [profile, next, context, done = std::move(done)](const Result<Done> &written) {
                  if (!written.ok()) {
                      // If the third write, the username, fails, the new id and e-mail are already
                      // stored; this puts all four keys back, removing those that held nothing
                      // before.
                      SharedPreferencesHelper::restoreProfile(profile->before);
                      done(written);
                      return;
                  }
                  writeFrom(profile, next + 1, context, done);
              });
}

} // namespace

void writeLocalProfile(const LocalProfile &profile, QObject *context, Completion<Done> done)
{
    // The snapshot is taken here, before the first setter runs; any later it would hold new
    // values. The order of the array is the order of the writes.
    auto write = std::make_shared<const ProfileWrite>(
        ProfileWrite { Writes { {
                           { &SharedPreferencesHelper::setID, profile.id },
                           { &SharedPreferencesHelper::setEmail, profile.email },
                           { &SharedPreferencesHelper::setUsername, profile.username },
                           { &SharedPreferencesHelper::setCreatedAt, profile.createdAt },
                       } },
                       SharedPreferencesHelper::profileSnapshot() });
    writeFrom(write, 0, context, std::move(done));
}

void removeLocalProfile(const QString &uid, QObject *context, Completion<Done> done)
{
    // With no profile stored, the id is an invalid QVariant and differs from the uid, so this case
    // also ends here. Having nothing to remove is a success, which lets forgetAccount() go on to
    // clear its note.
    if (SharedPreferencesHelper::profileSnapshot().value(QStringLiteral("id")) != uid) {
        completeLater<Done>(context, std::move(done), Done {});
        return;
    }
    SharedPreferencesHelper::removeProfile(context, std::move(done));
}

} // namespace mensurio
