#pragma once

#include <QHash>
#include <QString>
#include <stdexcept>

namespace mensurio {

class EnvironmentFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bundled environment asset: KEY=VALUE lines (blank lines and lines starting with "#" are
// skipped; space around the key and the value is dropped). Throws EnvironmentFileError when the
// asset is missing or empty.
QHash<QString, QString> loadEnvironmentFile(const QString &path);

} // namespace mensurio
