#include "shared_preferences_helper.h"

#include "services/error_codes.h"
#include "services/preferences.h"

#include <QSettings>
#include <QStringList>

namespace mensurio {

std::unique_ptr<QSettings> SharedPreferencesHelper::_prefs()
{
    return openPreferences();
}

namespace {

const QStringList profileKeys { QStringLiteral("id"), QStringLiteral("email"),
                                QStringLiteral("username"), QStringLiteral("createdAt") };

ServiceError writeFailed(const QString &message)
{
    return { QStringLiteral("preferences"), preferencesCode::writeFailed, message };
}

// Gives the key the value, or removes it where there is none (an invalid QVariant).
void setOrRemove(QSettings &settings, const QString &key, const QVariant &value)
{
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

} // namespace

void SharedPreferencesHelper::set(const QString &key, const QString &value, QObject *context,
                                  Completion<Done> done)
{
    const auto settings = _prefs();
    const QVariant previous = settings->value(key);
    settings->setValue(key, value);
    settings->sync();
    const bool written = settings->status() == QSettings::NoError;
    // Qt keeps a write it could not make and makes it at the next write of any key, such as the
    // window's frame at close: a failed write must leave nothing of itself behind.
    if (!written)
        setOrRemove(*settings, key, previous);
    Result<Done> result = written
        ? Result<Done>(Done {})
        : Result<Done>(
            writeFailed(QStringLiteral("The preferences store could not keep \"%1\".").arg(key)));
    completeLater(context, std::move(done), std::move(result));
}

QVariantMap SharedPreferencesHelper::profileSnapshot()
{
    const auto settings = _prefs();
    QVariantMap values;
    for (const QString &key : profileKeys) {
        if (settings->contains(key))
            values.insert(key, settings->value(key));
    }
    return values;
}

void SharedPreferencesHelper::restoreProfile(const QVariantMap &snapshot)
{
    const auto settings = _prefs();
    for (const QString &key : profileKeys)
        setOrRemove(*settings, key, snapshot.value(key));
    settings->sync(); // or, on a full disk, with the next write that can be made
}

void SharedPreferencesHelper::removeProfile(QObject *context, Completion<Done> done)
{
    const QVariantMap before = profileSnapshot();
    const auto settings = _prefs();
    for (const QString &key : profileKeys)
        settings->remove(key);
    settings->sync();
    if (settings->status() == QSettings::NoError) {
        completeLater<Done>(context, std::move(done), Done {});
        return;
    }
    restoreProfile(before); // as for a failed write: nothing of it may land later
    completeLater<Done>(
        context, std::move(done),
        writeFailed(QStringLiteral("The preferences store could not remove the profile.")));
}

void SharedPreferencesHelper::setID(const QString &id, QObject *context, Completion<Done> done)
{
    set(QStringLiteral("id"), id, context, std::move(done));
}

void SharedPreferencesHelper::setEmail(const QString &email, QObject *context,
                                       Completion<Done> done)
{
    set(QStringLiteral("email"), email, context, std::move(done));
}

void SharedPreferencesHelper::setUsername(const QString &username, QObject *context,
                                          Completion<Done> done)
{
    set(QStringLiteral("username"), username, context, std::move(done));
}

void SharedPreferencesHelper::setCreatedAt(const QString &createdAt, QObject *context,
                                           Completion<Done> done)
{
    set(QStringLiteral("createdAt"), createdAt, context, std::move(done));
}

} // namespace mensurio
