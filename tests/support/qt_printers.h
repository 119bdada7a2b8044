#pragma once

#include <QByteArray>
#include <QString>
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
