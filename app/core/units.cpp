#include "units.h"

namespace mensurio {

const UnitSymbols massUnits { "g", "kg", "mg", "cg" };
const UnitSymbols lengthUnits { "m", "km", "mm", "cm" };

} // namespace mensurio
