#pragma once

#include "number_text.h"

#include <string_view>

namespace mensurio {

// Expresses a value given in the unit `from` in the unit `to`, as display text (see resultText).
// The factor ratio is computed and rounded first, then multiplied by the value, so 3 mm is
// 0.30000000000000004 cm. Throws std::invalid_argument("Invalid units for mass conversion.")
// when either symbol is not a mass unit.
NumberText convertMass(std::string_view from, std::string_view to, double value);

// As convertMass, for length; the message is "Invalid units for length conversion.".
NumberText convertLength(std::string_view from, std::string_view to, double value);

} // namespace mensurio
