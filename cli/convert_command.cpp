/*
 * Splits a line into value and two unit symbols, reads the value, and picks the mass or length
 * routine by which list holds a symbol. convertLine passes its fields to convertQuantity, which
 * can also be called directly with the three texts. The fields are views into the caller's line,
 * so that text must outlive the call. Input quoted in this file's messages goes through
 * quoteInput.
 */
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

using Fields = std::array<std::string_view, 3>;

// The three fields of a line, or nothing when it has fewer or more.
std::optional<Fields> splitFields(std::string_view line)
{
    constexpr std::string_view blanks = " \t";
    Fields fields;
    std::size_t count = 0;
    for (auto start = line.find_first_not_of(blanks); start != std::string_view::npos;) {
        // Checked before storing, so a fourth field ends the split instead of writing past the
        // array.
        if (count == fields.size())
            return std::nullopt;
        // The last field has no blank after it, and min() turns npos into the line's size: in "1
        // kg g" it starts at 5 and ends at 6.
        const auto end = std::min(line.find_first_of(blanks, start), line.size());
        fields[count++] = line.substr(start, end - start);
        start = line.find_first_not_of(blanks, end);
    }
    if (count != fields.size())
        return std::nullopt;
    return fields;
}

// Where a text of at most limit bytes may end without splitting a UTF-8 sequence.
std::size_t cutPoint(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // text[cut] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // moves back: with a two-byte character at 63 and 64, a limit of 64 becomes 63.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

void appendEscaped(std::string &out, char c)
{
    constexpr std::string_view hexDigits = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '"':
    case '\\':
        out += '\\';
        out += c;
        return;
    case '\0':
        out += "\\0";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\n':
        out += "\\n";
        return;
    default:
        // Compared as unsigned, so UTF-8 bytes from 0x80 up pass unchanged; ESC (0x1B) becomes
        // \x1b.
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string quoteInput(std::string_view text)
{
    const std::size_t shown = cutPoint(text, quotedBytes);
    std::string out = "\"";
    for (const char c : text.substr(0, shown))
        appendEscaped(out, c);
    out += '"';
    if (shown < text.size())
        out += "...";
    return out;
}

NumberText convertQuantity(std::string_view value, std::string_view from, std::string_view to)
{
    // The value is read before the units are looked at, so when both are wrong the message is
    // about the value.
    const auto number = readNumber(value);
    if (!number)
        throw std::invalid_argument("not a number: " + quoteInput(value));

    if (contains(massUnits, from))
        return convertMass(from, to, *number);
    if (contains(lengthUnits, from))
        return convertLength(from, to, *number);
    if (contains(massUnits, to))
        return convertMass(from, to, *number);
    if (contains(lengthUnits, to))
        return convertLength(from, to, *number);
    throw std::invalid_argument("unknown units " + quoteInput(from) + " and " + quoteInput(to)
                                + " (mass: g kg mg cg; length: m km mm cm)");
}

NumberText convertLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const auto fields = splitFields(line);
    if (!fields)
        throw std::invalid_argument("expected VALUE FROM TO, got " + quoteInput(line));
    const auto &[value, from, to] = *fields;
    return convertQuantity(value, from, to);
}

} // namespace mensurio::cli
