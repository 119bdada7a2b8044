// The number reader on any text: it reads a number or refuses, and every number it reads is
// shown by the converter in a text that reads back as that very number.

#include "core/number_reader.h"
#include "core/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto value = mensurio::readNumber(text);
    if (!value)
        return 0;
    const auto again = mensurio::readNumber(mensurio::resultText(*value).view());
    if (!again || (*again != *value && !(std::isnan(*again) && std::isnan(*value))))
        std::abort();
    return 0;
}
