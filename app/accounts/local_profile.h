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
// failed write ends it with its error; the keys written before it keep their new values.
void writeLocalProfile(const LocalProfile &profile, QObject *context, Completion<Done> done);

} // namespace mensurio
