#pragma once

#include "services/result.h"

#include <QString>
#include <optional>

namespace mensurio {

// The note on this device that an account's deletion is under way. It is written once the
// password has been proven, before the deletion's first step at the service, and removed once
// the account is gone, so that a deletion cut short (the app killed, an answer lost) is finished
// at the next start rather than leaving an account without its document, or the device's copy
// of an account that is gone.
struct PendingDeletion
{
    QString uid;
    QString email;
    // The account is gone at the service; only what the device keeps of it is left to remove.
    bool accountGone = false;

    // The deletion under way, if there is one.
    static std::optional<PendingDeletion> read();
    // Writes the note and flushes it; a store that cannot keep it is an error, and then nothing
    // of it is left behind.
    static Result<Done> write(const PendingDeletion &deletion);
    static void clear();
};

} // namespace mensurio
