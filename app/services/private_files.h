#pragma once

#include <QString>

namespace mensurio {

// Account data (the profile, the document cache) is for the signed-in user's eyes only: on
// Unix its folders are 0700 and its files 0600. Both functions set that when they create the
// folder or file, and narrow one they find wider; they never widen anything. They return false
// when that cannot be done.

// The folder and every missing folder above it.
bool makePrivateFolder(const QString &path);
// An empty file, or an existing one left as it is but for its permissions; its folder as above.
bool makePrivateFile(const QString &path);

} // namespace mensurio
