#include "number_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace mensurio {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal exponent of the first significant digit of a well-formed, non-zero number text:
// 2 for "123.4", -3 for "0.00123", 22 for "1e+22". Saturates far beyond the range of double.
std::int64_t magnitudeOf(std::string_view number)
{
    constexpr std::int64_t limit = 1'000'000;
    const auto exponentAt = number.find_first_of("eE");
    const auto mantissa = number.substr(0, exponentAt);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos)
        return -limit;

    std::int64_t magnitude = firstSignificant < point
        ? static_cast<std::int64_t>(point - firstSignificant) - 1
        : -static_cast<std::int64_t>(firstSignificant - point);
    magnitude = std::clamp(magnitude, -limit, limit);

    if (exponentAt != std::string_view::npos) {
        auto exponent = number.substr(exponentAt + 1);
        const bool negative = exponent.front() == '-';
        if (exponent.front() == '-' || exponent.front() == '+')
            exponent.remove_prefix(1);
        std::int64_t value = 0;
        for (const char digit : exponent)
            value = std::min(value * 10 + (digit - '0'), limit);
        magnitude += negative ? -value : value;
    }
    return magnitude;
}

} // namespace

bool readNumber(std::string_view text, double &value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) {
        // from_chars would also take "inf" and "nan" in any case; only this spelling is ours.
        if (text != "Infinity")
            return false;
        value = std::numeric_limits<double>::infinity();
    } else {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (end != text.data() + text.size())
            return false;
        if (error == std::errc::result_out_of_range) {
            // from_chars leaves the value alone when it overflows or underflows.
            value = magnitudeOf(text) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (error != std::errc {}) {
            return false;
        }
    }
    if (negative)
        value = -value;
    return true;
}

} // namespace mensurio
