#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>

namespace mensurio {

// Whether a text a server sent is one word of ASCII letters, digits and the given punctuation:
// what its tokens and codes are made of. Such a text cannot carry a line break into a header, nor
// become a code no caller knows.
inline bool isAsciiWord(QStringView text, QLatin1StringView punctuation)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [punctuation](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || punctuation.contains(c);
    });
}

} // namespace mensurio
