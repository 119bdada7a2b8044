/*
 * Prints Qt texts and byte arrays in quotes and variant maps as "{ a: 1, b: 2 }"; the overloads
 * are global, like Qt's types, because GoogleTest finds them by argument-dependent lookup.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <ostream>

// Readable Qt texts in GoogleTest's failure messages.
inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *stream)
{
    *stream << '"' << bytes.toStdString() << '"';
}

// A value that toString() cannot convert, such as a nested map, leaves nothing after its key.
inline void PrintTo(const QVariantMap &map, std::ostream *stream)
{
    *stream << '{';
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        *stream << (entry == map.begin() ? " " : ", ") << entry.key().toStdString() << ": "
                << entry.value().toString().toStdString();
    }
    *stream << " }";
}
