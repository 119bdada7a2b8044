// A line of the command-line converter, as a pipe may bring it: it converts, or throws the
// converter's own error with a message; a quoted piece of it never holds a raw control byte.

#include "convert_command.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    try {
        mensurio::cli::convertLine(line);
    } catch (const std::invalid_argument &error) {
        if (std::string_view(error.what()).empty())
            std::abort();
    }
    for (const char c : mensurio::cli::quoteInput(line)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            std::abort();
    }
    return 0;
}
