#pragma once

#include <QString>

namespace mensurio {

// A short name for the preferences this process reads and writes, and so for its user and its
// profile: the same at every start that shares them, another for another profile. What a profile
// keeps elsewhere (the session in the keychain, the socket that finds a running app) is named
// with it, so that two profiles never share them.
QString preferencesProfileId();

} // namespace mensurio
