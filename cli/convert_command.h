#pragma once

#include "core/number_text.h"

#include <string>
#include <string_view>

namespace mensurio::cli {

// Converts a value text from one unit symbol to another with the routine of FROM's category, or
// of TO's when FROM is in neither, so that a mixed pair fails with that routine's message.
// Throws std::invalid_argument with a message for the user.
NumberText convertQuantity(std::string_view value, std::string_view from, std::string_view to);

// Converts one line "VALUE FROM TO" (fields separated by spaces or tabs, a trailing CR ignored).
// Throws std::invalid_argument with a message for the user.
NumberText convertLine(std::string_view line);

} // namespace mensurio::cli
