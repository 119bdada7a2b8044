#include "convert_command.h"

#include "core/conversion.h"
#include "core/number_reader.h"
#include "core/units.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace mensurio::cli {
namespace {

bool contains(const UnitSymbols &units, std::string_view symbol)
{
    return std::find(units.begin(), units.end(), symbol) != units.end();
}

std::string quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

using Fields = std::array<std::string_view, 3>;

// The three fields of a line, or nothing when it has fewer or more.
std::optional<Fields> splitFields(std::string_view line)
{
    constexpr std::string_view blanks = " \t";
    Fields fields;
    std::size_t count = 0;
    for (auto start = line.find_first_not_of(blanks); start != std::string_view::npos;) {
        if (count == fields.size())
            return std::nullopt;
        const auto end = std::min(line.find_first_of(blanks, start), line.size());
        fields[count++] = line.substr(start, end - start);
        start = line.find_first_not_of(blanks, end);
    }
    if (count != fields.size())
        return std::nullopt;
    return fields;
}

} // namespace

NumberText convertQuantity(std::string_view value, std::string_view from, std::string_view to)
{
    const auto number = readNumber(value);
    if (!number)
        throw std::invalid_argument("not a number: " + quoted(value));

    if (contains(massUnits, from))
        return convertMass(from, to, *number);
    if (contains(lengthUnits, from))
        return convertLength(from, to, *number);
    if (contains(massUnits, to))
        return convertMass(from, to, *number);
    if (contains(lengthUnits, to))
        return convertLength(from, to, *number);
    throw std::invalid_argument("unknown units " + quoted(from) + " and " + quoted(to)
                                + " (mass: g kg mg cg; length: m km mm cm)");
}

NumberText convertLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const auto fields = splitFields(line);
    if (!fields)
        throw std::invalid_argument("expected VALUE FROM TO, got " + quoted(line));
    const auto &[value, from, to] = *fields;
    return convertQuantity(value, from, to);
}

} // namespace mensurio::cli
