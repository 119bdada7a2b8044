#pragma once

#include <array>
#include <string_view>

namespace mensurio {

// The measurement category a converter screen shows.
enum class Unit { mass, length };

// "Unit.mass" or "Unit.length"; never shown to the user.
std::string_view toString(Unit unit);

// The four unit symbols of a category, in the order of a row's unit index.
using UnitSymbols = std::array<std::string_view, 4>;

// Each list exists once: the converter tells the categories apart by the list's address.
extern const UnitSymbols massUnits;
extern const UnitSymbols lengthUnits;

struct UnitFactor
{
    std::string_view symbol;
    double factor; // size of one unit in the category's base unit (gram or metre)
};

using FactorTable = std::array<UnitFactor, 4>;

inline constexpr FactorTable massFactors { {
    { "g", 1.0 },
    { "kg", 1000.0 },
    { "mg", 0.001 },
    { "cg", 0.01 },
} };

inline constexpr FactorTable lengthFactors { {
    { "m", 1.0 },
    { "cm", 0.01 },
    { "mm", 0.001 },
    { "km", 1000.0 },
} };

} // namespace mensurio
