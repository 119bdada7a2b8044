/*
 * Fixes which texts readNumber accepts and which double each one gives. Accepted texts are
 * compared by value, except for zeros, whose sign needs a check of its own. Values out of range
 * are still numbers and become infinity or zero, while malformed texts give an empty optional.
 */
#include "core/number_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace mensurio {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(NumberReader, ReadsEveryTextTheConverterWrites)
{
    // The last rows have exponents too large for any built-in integer type, and their sign alone
    // decides: the small factor 0.0001 does not save the first from infinity, nor does 100000 save
    // the second from zero.
    const std::vector<std::pair<std::string, double>> cases = {
        { "0", 0.0 },
        { "5.", 5.0 }, // a keypad text with the point just typed
        { "0.", 0.0 },
        { ".5", 0.5 },
        { "2.50", 2.5 },
        { "0.30000000000000004", 0.30000000000000004 },
        { "123456789012345680", 123456789012345680.0 },
        { "1e+21", 1e21 },
        { "1.5e-7", 1.5e-7 },
        { "5e-324", 5e-324 },
        { "Infinity", infinity },
        { "-Infinity", -infinity },
        { "-2.5", -2.5 },
        { "+3", 3.0 },
        { "123456789012345678901234567890", 1.2345678901234568e29 },
        { std::string(400, '9'), infinity }, // beyond the largest double
        { "1" + std::string(10'000, '0'), infinity },
        { "0." + std::string(400, '0') + "1", 0.0 }, // below the smallest
        { "1e400", infinity },
        { "1e-400", 0.0 },
        { "0.0001e99999999999999999999", infinity },
        { "100000e-99999999999999999999", 0.0 },
        { "-1e400", -infinity },
    };
    for (const auto &[text, expected] : cases) {
        // Some texts run to thousands of digits, so the trace shows only their first 40
        // characters.
        SCOPED_TRACE(text.substr(0, 40));
        const auto value = readNumber(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, expected);
    }
}

TEST(NumberReader, KeepsTheSignOfZero)
{
    // -0.0 == 0.0 holds, so only signbit can tell them apart. "-1e-400" is too small for a double
    // and must still keep its minus.
    EXPECT_TRUE(std::signbit(*readNumber("-0")));
    EXPECT_TRUE(std::signbit(*readNumber("-1e-400")));
    EXPECT_FALSE(std::signbit(*readNumber("0")));
}

TEST(NumberReader, RejectsTextsThatAreNotWhollyANumber)
{
    // The whole text has to match: spaces around it, a unit after it or a second point refuse it.
    // Infinity has one accepted spelling, with a capital, and NaN has none.
    for (const char *text :
         { "",      ".",      "-",         "+",         "e5",       "1e",  "1e+", "1..2",
           "1.2.3", "1e+24.", "Infinity5", "Infinity.", "infinity", "inf", "NaN", "nan",
           " 1",    "1 ",     "1,5",       "0x10",      "--1",      "+-1", "5kg" }) {
        EXPECT_EQ(readNumber(text), std::nullopt) << '"' << text << '"';
    }
}

} // namespace
} // namespace mensurio
