/*
 * Hashes the path of the default QSettings store and keeps 16 hex digits, 64 bits, of the SHA-256.
 */
#include "profile_id.h"

#include <QCryptographicHash>
#include <QSettings>

namespace mensurio {

QString preferencesProfileId()
{
    const QByteArray hash
        = QCryptographicHash::hash(QSettings().fileName().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

} // namespace mensurio
