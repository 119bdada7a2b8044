#include "conversion.h"

#include "units.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace mensurio {
namespace {

// A unit symbol packed into an integer (symbols have one or two characters), so that finding
// it takes four integer compares and no call, and nothing matches the key 0.
constexpr std::uint32_t symbolKey(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > 2)
        return 0;
    return static_cast<std::uint8_t>(symbol.front())
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(symbol.back())) << 8
        | static_cast<std::uint32_t>(symbol.size()) << 16;
}

// Every ratio "factor of from / factor of to" of a category, each division done once.
class RatioTable
{
public:
    constexpr explicit RatioTable(const FactorTable &factors)
    {
        for (std::size_t from = 0; from < factors.size(); ++from) {
            m_keys[from] = symbolKey(factors[from].symbol);
            for (std::size_t to = 0; to < factors.size(); ++to)
                m_ratios[from][to] = factors[from].factor / factors[to].factor;
        }
    }

    // Looks up both symbols, or throws with the category's message.
    double ratio(std::string_view from, std::string_view to, const char *failureMessage) const
    {
        const int fromIndex = indexOf(symbolKey(from));
        const int toIndex = indexOf(symbolKey(to));
        if (fromIndex < 0 || toIndex < 0)
            throw std::invalid_argument(failureMessage);
        return m_ratios[fromIndex][toIndex];
    }

private:
    // The keys are distinct, so at most one compare adds to the -1 of "not found".
    int indexOf(std::uint32_t key) const
    {
        return -1 + (m_keys[0] == key) + 2 * (m_keys[1] == key) + 3 * (m_keys[2] == key)
            + 4 * (m_keys[3] == key);
    }

    std::array<std::uint32_t, 4> m_keys {};
    std::array<std::array<double, 4>, 4> m_ratios {};
};

constexpr RatioTable massRatios(massFactors);
constexpr RatioTable lengthRatios(lengthFactors);

} // namespace

NumberText convertMass(std::string_view from, std::string_view to, double value)
{
    return resultText(value * massRatios.ratio(from, to, "Invalid units for mass conversion."));
}

NumberText convertLength(std::string_view from, std::string_view to, double value)
{
    return resultText(value * lengthRatios.ratio(from, to, "Invalid units for length conversion."));
}

} // namespace mensurio
