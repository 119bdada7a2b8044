#pragma once

#include "result.h"

#include <QString>
#include <optional>

namespace mensurio {

// This profile's own word, in its preferences, on the session it holds: the account signed in,
// or nobody, and a number that every sign-in and every sign-out changes. It is noted before the
// keychain is asked anything, so it holds whatever the keychain does, fails to do, or does late.
// A session kept in the keychain carries the number it was kept under and is restored only while
// the mark still names its account with that number: a sign-out, another account's sign-in on
// this profile, or a write of the keychain that lands after either, can never bring it back.
struct SessionMark
{
    QString uid; // empty: nobody is signed in
    QString number;

    friend bool operator==(const SessionMark &, const SessionMark &) = default;

    // The mark, or none on a profile that has never had one (as earlier versions left it).
    static std::optional<SessionMark> read();
    // Notes a sign-in of the account, or a sign-out for an empty uid, under a new number, and
    // flushes it; a store that cannot keep it is an error (it still takes the mark at its next
    // write that it can make).
    static Result<SessionMark> note(const QString &uid);
};

} // namespace mensurio
