#pragma once

#include <string_view>

namespace mensurio {

// The measurement category a converter screen shows.
enum class Unit { mass, length };

// "Unit.mass" or "Unit.length"; never shown to the user.
std::string_view toString(Unit unit);

} // namespace mensurio
