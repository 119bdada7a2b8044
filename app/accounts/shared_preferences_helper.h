#pragma once

#include "services/result.h"

#include <QString>
#include <QVariantMap>
#include <memory>

class QObject;
class QSettings;

namespace mensurio {

// The local profile in the platform's preferences store (NSUserDefaults on macOS, an INI file
// elsewhere): four texts, each written and flushed before its completion runs, so that writes
// made one after the other land in that order. A failed write completes with an error and
// leaves the key as it was.
class SharedPreferencesHelper
{
public:
    SharedPreferencesHelper() = delete;

    static void setID(const QString &id, QObject *context, Completion<Done> done);
    static void setEmail(const QString &email, QObject *context, Completion<Done> done);
    static void setUsername(const QString &username, QObject *context, Completion<Done> done);
    static void setCreatedAt(const QString &createdAt, QObject *context, Completion<Done> done);

    // The four keys as the store holds them now (an absent key left out), and a return to such a
    // state: a profile write that fails part-way is undone with them, so that the store never
    // holds two accounts' keys side by side.
    static QVariantMap profileSnapshot();
    static void restoreProfile(const QVariantMap &snapshot);
    // Removes the four keys together; a removal that cannot be kept leaves all four in place.
    static void removeProfile(QObject *context, Completion<Done> done);

private:
    static std::unique_ptr<QSettings> _prefs();
    static void set(const QString &key, const QString &value, QObject *context,
                    Completion<Done> done);
};

} // namespace mensurio
