/*
 * Holds the one copy of each unit list, whose address identifies its category, and names
 * categories.
 */
#include "units.h"

namespace mensurio {

std::string_view toString(Unit unit)
{
    switch (unit) {
    case Unit::mass:
        return "Unit.mass";
    case Unit::length:
        return "Unit.length";
    }
    return {};
}

const UnitSymbols massUnits { "g", "kg", "mg", "cg" };
const UnitSymbols lengthUnits { "m", "km", "mm", "cm" };

} // namespace mensurio
