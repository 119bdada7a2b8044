#pragma once

#include "core/number_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace mensurio::cli {

// Input text in double quotes for a message: at most quotedBytes of it, then "..." when there is
// more; quotes, backslashes and control characters escaped, so that NUL bytes, line breaks or
// a terminal's escape sequences show as what they are.
inline constexpr std::size_t quotedBytes = 64;
std::string quoteInput(std::string_view text);

// Converts a value text from one unit symbol to another with the routine of FROM's category, or
// of TO's when FROM is in neither, so that a mixed pair fails with that routine's message.
// Throws std::invalid_argument with a message for the user.
NumberText convertQuantity(std::string_view value, std::string_view from, std::string_view to);

// Converts one line "VALUE FROM TO" (fields separated by spaces or tabs, a trailing CR ignored).
// Throws std::invalid_argument with a message for the user.
NumberText convertLine(std::string_view line);

} // namespace mensurio::cli
