/*
 * Compares resultText with node's Number-to-string conversion and checks that readNumber restores
 * the same double from each text. Both tests draw on sampleDoubles, whose fixed seed gives them
 * the same values. Doubles are passed to node as the hexadecimal digits of their bits, so the
 * comparison does not depend on another decimal conversion. A last test changes the process locale
 * and puts it back at the end.
 */
#include "core/number_reader.h"
#include "core/number_text.h"

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mensurio {
namespace {

// Doubles that exercise every layout: random bit patterns (subnormals and huge values included),
// values typed on a keypad times the unit ratios, and the neighbours of each power of ten,
// where the decimal and exponent notations meet.
std::vector<double> sampleDoubles()
{
    std::vector<double> samples;
    // The seed is fixed so that a failing sample turns up again on the next run.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100'000; ++i) {
        const auto x = std::bit_cast<double>(random());
        // NaNs are left out because their text does not carry their bits, so they could not pass
        // the round trip.
        if (!std::isnan(x))
            samples.push_back(x);
    }
    const std::array ratios {
        1.0, 1000.0, 0.001, 0.01, 1000.0 / 0.01, 0.001 / 0.01, 0.01 / 1000.0
    };
    std::uniform_int_distribution<std::int64_t> typed(0, 9'999'999);
    std::uniform_int_distribution<int> decimals(0, 6);
    for (int i = 0; i < 50'000; ++i) {
        // For example, 1234567 with 3 decimals gives 1234.567, which the next line multiplies by a
        // ratio taken in turn.
        const double value = static_cast<double>(typed(random)) / std::pow(10.0, decimals(random));
        samples.push_back(value * ratios[i % ratios.size()]);
    }
    // The range reaches past both ends on purpose: 1e-325 underflows to zero and 1e309 overflows
    // to infinity, and their neighbours are the smallest subnormal and the largest finite double.
    for (int exponent = -325; exponent <= 309; ++exponent) {
        const double power = std::pow(10.0, exponent);
        samples.push_back(power);
        samples.push_back(std::nextafter(power, 0.0));
        samples.push_back(std::nextafter(power, std::numeric_limits<double>::infinity()));
    }
    for (const double x :
         { 0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
           std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
           9007199254740992.0, 9007199254740993.0, 123456789012345678.0 }) {
        samples.push_back(x);
        samples.push_back(-x);
    }
    return samples;
}

std::string hexBits(double x)
{
    // Sixteen hexadecimal digits and the terminating null.
    std::array<char, 17> text {};
    std::snprintf(text.data(), text.size(), "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text.data();
}

TEST(NumberText, AgreesWithEcmaScriptNumberToString)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP()
            << "node is not installed, so there is no ECMAScript reference to compare with";

    const auto samples = sampleDoubles();
    // The process id keeps test runs at the same time from writing to each other's file.
    const auto input = std::filesystem::temp_directory_path()
        / ("mensurio-number-text-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the file, so that all lines are on disk before node starts
        // reading.
        std::ofstream file(input);
        for (const double x : samples)
            file << hexBits(x) << '\n';
    }
    // The script macro has to be a string literal, since it is joined with the literals around it
    // at compile time.
    const std::string command
        = "node '" ECMASCRIPT_NUMBER_TEXT_SCRIPT "' < '" + input.string() + "'";
    FILE *node = ::popen(command.c_str(), "r");
    ASSERT_NE(node, nullptr);
    std::string output;
    std::array<char, 65536> block {};
    // The pipe is read to its end before pclose, which waits for node to exit; node could
    // otherwise block on a full pipe.
    while (const auto count = std::fread(block.data(), 1, block.size(), node))
        output.append(block.data(), count);
    ASSERT_EQ(::pclose(node), 0) << command;
    std::filesystem::remove(input);

    std::istringstream expected(output);
    std::string reference;
    int mismatches = 0;
    for (const double x : samples) {
        // The answers are matched to the samples by position alone, so a missing line has to end
        // the test.
        ASSERT_TRUE(std::getline(expected, reference)) << "node gave too few lines";
        // ECMAScript writes negative zero as "0"; the converter keeps its sign.
        if (x == 0 && std::signbit(x))
            reference = "-0";
        // The counter goes up only when the texts differ. The first 20 differences are printed and
        // the rest are just counted for the check after the loop.
        if (resultText(x) != reference && ++mismatches <= 20)
            ADD_FAILURE() << hexBits(x) << ": " << resultText(x) << " but node says " << reference;
    }
    EXPECT_EQ(mismatches, 0) << "of " << samples.size();
}

TEST(NumberText, EveryTextReadsBackAsItsDouble)
{
    for (const double x : sampleDoubles()) {
        const auto text = resultText(x);
        const auto back = readNumber(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Comparing bits rather than values also catches a lost minus on zero, as -0.0 == 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(x)) << text;
    }
    // NaN is checked in one direction only: it has a text, but readNumber does not accept that
    // text.
    EXPECT_EQ(resultText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(resultText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

// Under a locale whose decimal separator is a comma, texts keep their "." both ways.
TEST(NumberText, IgnoresTheLocale)
{
    // Copied into a string because the next setlocale call may overwrite the storage behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (tools/test generates it as root)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(resultText(1234.5), "1234.5");
    EXPECT_EQ(resultText(1.5e-7), "1.5e-7");
    EXPECT_EQ(readNumber("0.25"), 0.25);
    // A comma is refused even where the locale uses it, so the reader does not simply accept both
    // separators.
    EXPECT_EQ(readNumber("0,25"), std::nullopt);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
} // namespace mensurio
