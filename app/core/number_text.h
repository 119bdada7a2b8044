#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace mensurio {

// The display text of a number, held inline so that formatting allocates nothing.
class NumberText
{
public:
    // The longest text has 25 characters (a sign, "0.", five zeros and seventeen digits);
    // formatting also writes fixed-size blocks past the end of the text.
    static constexpr std::size_t capacity = 48;

    std::string_view view() const { return { m_chars.data(), m_length }; }
    operator std::string_view() const { return view(); }
    std::string toString() const { return std::string(view()); }

    friend bool operator==(const NumberText &text, std::string_view other)
    {
        return text.view() == other;
    }
    friend std::ostream &operator<<(std::ostream &stream, const NumberText &text);

private:
    friend NumberText resultText(double x);

    std::array<char, capacity> m_chars; // the text is the first m_length
    std::size_t m_length = 0;
};

// The text in which the converter shows a double: the shortest digits that read back as x, in
// decimal notation for 1e-6 <= |x| < 1e21 and exponent notation otherwise, with no ".0" after a
// whole number. This is the ECMAScript Number-to-String text of x ("1000", "0.000001", "1e+21",
// "1.5e-7", "Infinity", "NaN"), except that negative zero gives "-0". Locale-independent.
NumberText resultText(double x);

} // namespace mensurio
