#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

namespace mensurio {
namespace {

// Formatting copies digits and zeros in fixed-size blocks and then advances by the true length:
// the compiler turns a fixed-size copy into a few register moves, where a copy of variable size
// is a library call. Both buffers below have room for a whole block wherever one starts.
constexpr std::size_t digitBlock = 24; // at least the 17 digits of a double
constexpr std::size_t zeroBlock = 24; // at least the 20 zeros of the decimal layout

static_assert(NumberText::capacity >= 18 + zeroBlock, "a zero block after 17 digits and a sign");
static_assert(NumberText::capacity >= 18 + digitBlock, "a digit block after 16 digits, . and sign");

// The shortest digit string d1...dk (no leading or trailing zeros) and the exponent n such that
// 0.d1...dk x 10^n reads back as the double. std::to_chars picks the nearest such string, and of
// two equally near the even one. Its scientific form is always the shortest; the plain overload
// would print integers of 2^53 and above with all their exact digits.
class ShortestDigits
{
public:
    explicit ShortestDigits(double positive)
    {
        // "d[.ddd]e(+|-)XX" from position 1, then d copied over the point: "dddd".
        char *text = m_buffer.data() + 1;
        const char *end
            = std::to_chars(text, m_buffer.data() + 32, positive, std::chars_format::scientific)
                  .ptr;
        const bool hasPoint = text[1] == '.';
        text[1] = hasPoint ? text[0] : text[1];
        m_first = 1 + static_cast<int>(hasPoint);

        const bool threeDigitExponent = end[-4] != 'e';
        const char *e = end - 4 - static_cast<int>(threeDigitExponent);
        m_count = static_cast<int>(e - digits());
        const int exponent = (threeDigitExponent ? (end[-3] - '0') * 100 : 0) + (end[-2] - '0') * 10
            + (end[-1] - '0');
        m_pointPosition = (e[1] == '-' ? -exponent : exponent) + 1;
    }

    // d1...dk, followed by at least a digit block of readable characters from any digit on
    const char *digits() const { return m_buffer.data() + m_first; }
    int count() const { return m_count; } // k
    int pointPosition() const { return m_pointPosition; } // n

private:
    std::array<char, 64> m_buffer {};
    int m_first = 0;
    int m_count = 0;
    int m_pointPosition = 0;
};

class TextWriter
{
public:
    explicit TextWriter(char *start) : m_start(start), m_end(start) { }

    void append(char c) { *m_end++ = c; }
    void append(std::string_view text)
    {
        std::memcpy(m_end, text.data(), text.size());
        m_end += text.size();
    }
    void appendDigits(const char *digits, int count)
    {
        std::memcpy(m_end, digits, digitBlock);
        m_end += count;
    }
    void appendZeros(int count)
    {
        std::memset(m_end, '0', zeroBlock);
        m_end += count;
    }
    void appendNumber(int value) { m_end = std::to_chars(m_end, m_end + 8, value).ptr; }

    std::size_t length() const { return static_cast<std::size_t>(m_end - m_start); }

private:
    char *m_start;
    char *m_end;
};

// Lays out the digits as ECMAScript does, with ".0" left off a whole number.
void appendDigits(TextWriter &text, const ShortestDigits &number)
{
    const char *digits = number.digits();
    const int k = number.count();
    const int n = number.pointPosition();
    if (k <= n && n <= 21) {
        text.appendDigits(digits, k);
        text.appendZeros(n - k);
    } else if (0 < n && n < k) {
        text.appendDigits(digits, n);
        text.append('.');
        text.appendDigits(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        text.append("0.");
        text.appendZeros(-n);
        text.appendDigits(digits, k);
    } else {
        text.append(digits[0]);
        if (k > 1) {
            text.append('.');
            text.appendDigits(digits + 1, k - 1);
        }
        text.append('e');
        text.append(n - 1 > 0 ? '+' : '-');
        text.appendNumber(std::abs(n - 1));
    }
}

} // namespace

std::ostream &operator<<(std::ostream &stream, const NumberText &text)
{
    return stream << text.view();
}

NumberText resultText(double x)
{
    NumberText result;
    TextWriter text(result.m_chars.data());
    if (std::isnan(x)) {
        text.append("NaN");
    } else {
        if (std::signbit(x))
            text.append('-');
        const double magnitude = std::fabs(x);
        if (std::isinf(magnitude))
            text.append("Infinity");
        else if (magnitude == 0)
            text.append('0');
        else
            appendDigits(text, ShortestDigits(magnitude));
    }
    result.m_length = text.length();
    return result;
}

} // namespace mensurio
