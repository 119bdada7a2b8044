/*
 * Pins the converter's results as text, digit for digit, along with its refusal of foreign symbols
 * and the order of its unit lists. Values go through convertMass or convertLength, which take the
 * two symbols first and the number last. The unit tests then hold the symbol lists against the
 * factor tables, so that a unit cannot be added to one and forgotten in the other.
 */
#include "core/conversion.h"
#include "core/number_reader.h"
#include "core/units.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace mensurio {
namespace {

struct ConversionCase
{
    double value;
    const char *from;
    const char *to;
    const char *expected;
};

TEST(Conversion, GivesTheExactTextForEachUnitPair)
{
    // The texts show where the notation changes: 1e20 is written out in full and 1e21 is not, and
    // 0.000001 stays plain while 1e-7 does not. Overflow gives "Infinity", and a negative zero
    // keeps its sign.
    const std::vector<ConversionCase> cases = {
        { 1, "km", "m", "1000" },
        { 1, "m", "km", "0.001" },
        { 1.5, "kg", "g", "1500" },
        { 0, "m", "cm", "0" },
        { 2.5, "g", "g", "2.5" },
        { 3, "mm", "cm", "0.30000000000000004" }, // the ratio is rounded before the product
        { 7, "mg", "cg", "0.7000000000000001" },
        { 123.45, "cg", "g", "1.2345000000000002" },
        { 1, "mm", "km", "0.000001" },
        { 0.1, "mm", "km", "1e-7" },
        { 1, "cg", "kg", "0.00001" },
        { 1e21, "m", "mm", "1e+24" },
        { 1e308, "km", "mm", "Infinity" },
        { 5e-324, "mm", "km", "0" }, // underflow
        { 123456789012345678.0, "m", "m", "123456789012345680" },
        { 1e20, "g", "g", "100000000000000000000" },
        { 1e21, "g", "g", "1e+21" },
        { 1e-6, "g", "g", "0.000001" },
        { 1e-7, "g", "g", "1e-7" },
        { -0.0, "kg", "g", "-0" },
        { -2.5, "kg", "g", "-2500" },
    };
    for (const auto &[value, from, to, expected] : cases) {
        SCOPED_TRACE(std::to_string(value) + " " + from + " -> " + to);
        // The source symbol alone picks the function, which works because the mass and length
        // lists share no symbol.
        const bool isMass = std::ranges::find(massUnits, from) != massUnits.end();
        EXPECT_EQ(isMass ? convertMass(from, to, value) : convertLength(from, to, value), expected);
    }
}

TEST(Conversion, WithinOneUnitDropsTrailingZerosOfTheTypedText)
{
    // 2.50 and 2.5 are the same double, so the typed zeros are gone before the text is made, even
    // with no change of unit.
    EXPECT_EQ(convertMass("g", "g", *readNumber("2.50")), "2.5");
    EXPECT_EQ(convertLength("m", "m", *readNumber("100.0")), "100");
}

TEST(Conversion, RejectsSymbolsOutsideTheCategoryOnEitherSide)
{
    // Other exception types are not caught here and fail the test, while a conversion that goes
    // through yields "no error" and so matches neither message.
    const auto messageOf = [](auto convert) {
        try {
            convert();
        } catch (const std::invalid_argument &error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    const std::string length = "Invalid units for length conversion.";
    const std::string mass = "Invalid units for mass conversion.";
    EXPECT_EQ(messageOf([] { return convertLength("kg", "m", 1); }), length);
    EXPECT_EQ(messageOf([] { return convertLength("m", "kg", 1); }), length);
    EXPECT_EQ(messageOf([] { return convertLength("", "m", 1); }), length);
    EXPECT_EQ(messageOf([] { return convertMass("m", "g", 1); }), mass);
    // Symbols are case-sensitive: "G" is not "g".
    EXPECT_EQ(messageOf([] { return convertMass("g", "G", 1); }), mass);
}

TEST(Units, ListTheSymbolsInRowIndexOrder)
{
    // The position is the index by which a row names its unit, so index 1 is kg for mass and km
    // for length.
    EXPECT_EQ(massUnits, (UnitSymbols { "g", "kg", "mg", "cg" }));
    EXPECT_EQ(lengthUnits, (UnitSymbols { "m", "km", "mm", "cm" }));
    EXPECT_EQ(toString(Unit::mass), "Unit.mass");
    EXPECT_EQ(toString(Unit::length), "Unit.length");
}

TEST(Units, EachListHasTheSymbolsOfItsFactorTable)
{
    // Sets leave order out of the comparison; the test above fixes it for the lists.
    const auto symbolsOf = [](const FactorTable &table) {
        std::set<std::string_view> symbols;
        for (const auto &unit : table)
            symbols.insert(unit.symbol);
        return symbols;
    };
    EXPECT_EQ(symbolsOf(massFactors),
              std::set<std::string_view>(massUnits.begin(), massUnits.end()));
    EXPECT_EQ(symbolsOf(lengthFactors),
              std::set<std::string_view>(lengthUnits.begin(), lengthUnits.end()));
}

} // namespace
} // namespace mensurio
