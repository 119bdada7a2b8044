#pragma once

#include <optional>
#include <string_view>

namespace mensurio {

// Reads the whole text as a double: an optional "-" or "+", then digits with at most one "."
// (a trailing "." as in "5." or a leading one as in ".5" is fine) and an optional exponent
// ("1e+21", "1.5e-7"), or "Infinity". Every text resultText writes reads back as its number.
// Values beyond the range of double read as infinity, values too small as zero.
// Returns nothing when the text is not such a number: empty, anything left over ("1e+24.",
// "Infinity5"), white space, or another spelling ("inf", "NaN"). Locale-independent.
// As readNumber: stores the number in value and returns true, or returns false.
bool readNumber(std::string_view text, double &value);

inline std::optional<double> readNumber(std::string_view text)
{
    // Inline, so that the optional lives in registers at the call: returning it from the
    // out-of-line function costs a store-to-load stall that is half the time of a read.
    double value = 0;
    if (!readNumber(text, value))
        return std::nullopt;
    return value;
}

} // namespace mensurio
