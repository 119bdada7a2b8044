#pragma once

#include "services/result.h"

#include <QString>

class QObject;

namespace mensurio {

// The account's copy on this device, under the keys "id", "email", "username" and "createdAt".
struct LocalProfile
{
    QString id;
    QString email;
    QString username;
    QString createdAt;
};

// Writes the four keys in that order, each one finished before the next starts. The first
// failed write ends it with its error, and the keys written before it return to what they held,
// so that the four land together or not at all.
void writeLocalProfile(const LocalProfile &profile, QObject *context, Completion<Done> done);

// Removes the four keys when they are the given account's, and leaves another account's alone.
void removeLocalProfile(const QString &uid, QObject *context, Completion<Done> done);

} // namespace mensurio
