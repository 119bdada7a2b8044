/*
 * Reads the whole file as UTF-8 and splits it into a hash of trimmed keys and values.
 */
#include "environment_file.h"

#include <QFile>

namespace mensurio {

QHash<QString, QString> loadEnvironmentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EnvironmentFileError("FileNotFoundError: " + path.toStdString() + " not found");
    const QString text = QString::fromUtf8(file.readAll());
    // White space alone counts as empty; a file of nothing but "#" lines passes and gives an empty
    // hash.
    if (text.trimmed().isEmpty())
        throw EnvironmentFileError("EmptyEnvFileError: " + path.toStdString() + " is empty");

    QHash<QString, QString> entries;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // equals is -1 without a "=" and 0 without a key. The first "=" splits, so "A=b=c" gives
        // "b=c" for A.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        entries.insert(trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed());
    }
    return entries;
}

} // namespace mensurio
