/*
 * Checks the command that converts a line of the form VALUE FROM TO. The line is split into words,
 * a routine is picked by its units, and the result is a number or an invalid_argument whose
 * message quotes the input. The tests cover these steps and the quoting by itself.
 */
#include "convert_command.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mensurio::cli {
namespace {

// A line that converts against expectation returns its result with a prefix, which no expected
// message can match.
std::string failureOf(const std::string &line)
{
    try {
        return "converted to " + convertLine(line).toString();
    } catch (const std::invalid_argument &error) {
        return error.what();
    }
}

TEST(ConvertCommand, ConvertsWithTheRoutineOfTheFirstKnownUnit)
{
    EXPECT_EQ(convertQuantity("1", "km", "m"), "1000");
    EXPECT_EQ(convertQuantity("3", "mm", "cm"), "0.30000000000000004");
    EXPECT_EQ(convertQuantity("-5", "kg", "g"), "-5000");
    EXPECT_EQ(convertQuantity("+5", "kg", "g"), "5000");
    EXPECT_EQ(convertQuantity("1e21", "m", "mm"), "1e+24");
    EXPECT_EQ(convertQuantity("Infinity", "g", "kg"), "Infinity");
}

TEST(ConvertCommand, ReportsEachFailureWithItsMessage)
{
    // The known unit picks the routine, and that routine then rejects the other one: "1 lb g" goes
    // to mass because of "g". With no known unit there is no routine to ask, so the message lists
    // what is accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "1 kg m", "Invalid units for mass conversion." },
        { "1 m kg", "Invalid units for length conversion." },
        { "1 lb g", "Invalid units for mass conversion." }, // TO decides when FROM is unknown
        { "1 ft m", "Invalid units for length conversion." },
        { "1 lb ft", R"(unknown units "lb" and "ft" (mass: g kg mg cg; length: m km mm cm))" },
        { "abc g kg", R"(not a number: "abc")" },
        { "1.5.2 g kg", R"(not a number: "1.5.2")" },
        { "", R"(expected VALUE FROM TO, got "")" },
        { "1 g", R"(expected VALUE FROM TO, got "1 g")" },
        { "1 g kg mg", R"(expected VALUE FROM TO, got "1 g kg mg")" },
    };
    for (const auto &[line, message] : cases)
        EXPECT_EQ(failureOf(line), message) << line;
}

// A message quotes its input so that it cannot pass for something else: control characters
// and quotes escaped, and no more than the start of a long text, cut between characters.
TEST(ConvertCommand, QuotesOnlyTheEscapedStartOfTheInput)
{
    const std::string sixtyFour(64, '1');
    // The limit is 64 bytes: one more character adds the dots after the closing quote. In the last
    // row the two-byte letter would fill bytes 64 and 65, so the cut falls before it, at 63.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { std::string("1\0", 2), R"("1\0")" },
        { "a\"b\\c\x1b[2J\t", R"("a\"b\\c\x1b[2J\t")" },
        { sixtyFour, '"' + sixtyFour + '"' },
        { sixtyFour + "2", '"' + sixtyFour + "\"..." },
        { std::string(63, 'x') + "\u00e9", '"' + std::string(63, 'x') + "\"..." },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(quoteInput(text), expected) << text;
    // The explicit length keeps the text from ending at the zero byte. That byte does not separate
    // words, so it stays in VALUE and makes it no number.
    EXPECT_EQ(failureOf(std::string("1\0 g kg", 7)), R"(not a number: "1\0")");
}

TEST(ConvertCommand, SplitsALineAtSpacesAndTabs)
{
    EXPECT_EQ(convertLine("  1.5\tkg   g  "), "1500");
    // The carriage return of a line ending is dropped; otherwise the unit would be "m\r".
    EXPECT_EQ(convertLine("1 km m\r"), "1000");
}

} // namespace
} // namespace mensurio::cli
