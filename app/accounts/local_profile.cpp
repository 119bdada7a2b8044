#include "local_profile.h"

#include "shared_preferences_helper.h"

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

void writeFrom(const std::shared_ptr<const Writes> &writes, std::size_t next, QObject *context,
               Completion<Done> done)
{
    if (next == writes->size()) {
        done(Done {});
        return;
    }
    const Write &write = (*writes)[next];
    write.set(write.value, context,
              [writes, next, context, done = std::move(done)](const Result<Done> &written) {
                  if (!written.ok()) {
                      done(written);
                      return;
                  }
                  writeFrom(writes, next + 1, context, done);
              });
}

} // namespace

void writeLocalProfile(const LocalProfile &profile, QObject *context, Completion<Done> done)
{
    auto writes = std::make_shared<const Writes>(Writes { {
        { &SharedPreferencesHelper::setID, profile.id },
        { &SharedPreferencesHelper::setEmail, profile.email },
        { &SharedPreferencesHelper::setUsername, profile.username },
        { &SharedPreferencesHelper::setCreatedAt, profile.createdAt },
    } });
    writeFrom(writes, 0, context, std::move(done));
}

} // namespace mensurio
