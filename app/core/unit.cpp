/*
 * Names a category through a switch; a value outside the enumeration gives an empty view.
 */
#include "unit.h"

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

} // namespace mensurio
