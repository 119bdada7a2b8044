#include "shared_preferences_helper.h"

#include "services/private_files.h"

#include <QSettings>

namespace mensurio {

// A handle of its own for each write: QSettings keeps the first error it met for good, and the
// store itself is shared and cached by Qt, so a handle is cheap.
std::unique_ptr<QSettings> SharedPreferencesHelper::_prefs()
{
    auto settings = std::make_unique<QSettings>(); // the app's own store, by its name
#ifndef Q_OS_DARWIN
    // Here the store is a file of ours, which keeps the file's permissions when it rewrites it;
    // on macOS the system keeps the store.
    makePrivateFile(settings->fileName());
#endif
    return settings;
}

void SharedPreferencesHelper::set(const QString &key, const QString &value, QObject *context,
                                  Completion<Done> done)
{
    const auto settings = _prefs();
    settings->setValue(key, value);
    settings->sync();
    Result<Done> result = settings->status() == QSettings::NoError
        ? Result<Done>(Done {})
        : Result<Done>(ServiceError {
            QStringLiteral("preferences"), QStringLiteral("write-failed"),
            QStringLiteral("The preferences store could not keep \"%1\".").arg(key) });
    completeLater(context, std::move(done), std::move(result));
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
