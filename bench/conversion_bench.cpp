// The cost of one conversion and of reading one field, each beside the standard library call
// it is built on, for the same doubles and texts.

#include "core/conversion.h"
#include "core/number_reader.h"
#include "core/units.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t sampleCount = 4096; // a power of two, so the index wraps with a mask

struct MassConversion
{
    double value;
    std::string_view from;
    std::string_view to;
    double product; // what convertMass formats
};

double massFactor(std::string_view symbol)
{
    return std::ranges::find(mensurio::massFactors, symbol, &mensurio::UnitFactor::symbol)->factor;
}

// Values as people type them (up to seven digits, up to six decimals) between every pair of
// mass units, so the products range from short integers to seventeen-digit fractions.
const std::vector<MassConversion> &massConversions()
{
    static const std::vector<MassConversion> conversions = [] {
        std::vector<MassConversion> result;
        std::mt19937_64 random(7);
        std::uniform_int_distribution<int> digits(0, 9'999'999);
        std::uniform_int_distribution<int> decimals(0, 6);
        std::uniform_int_distribution<std::size_t> unit(0, 3);
        while (result.size() < sampleCount) {
            const double value = digits(random) / std::pow(10.0, decimals(random));
            const auto from = mensurio::massUnits[unit(random)];
            const auto to = mensurio::massUnits[unit(random)];
            const double ratio = massFactor(from) / massFactor(to);
            result.push_back({ value, from, to, value * ratio });
        }
        return result;
    }();
    return conversions;
}

// The texts a field holds: what was typed, and the results shown in the other rows.
const std::vector<std::string> &fieldTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (const auto &conversion : massConversions()) {
            const auto text = result.size() % 2 == 0
                ? mensurio::convertMass(conversion.from, conversion.to, conversion.value)
                : mensurio::convertMass("g", "g", conversion.value);
            result.push_back(text.toString());
        }
        return result;
    }();
    return texts;
}

void BM_ToChars(benchmark::State &state)
{
    const auto &conversions = massConversions();
    std::array<char, 32> text {};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto end = std::to_chars(text.begin(), text.end(), conversions[i].product).ptr;
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        i = (i + 1) & (sampleCount - 1);
    }
}
BENCHMARK(BM_ToChars);

void BM_ConvertMass(benchmark::State &state)
{
    const auto &conversions = massConversions();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &conversion = conversions[i];
        auto text = mensurio::convertMass(conversion.from, conversion.to, conversion.value);
        benchmark::DoNotOptimize(text);
        i = (i + 1) & (sampleCount - 1);
    }
}
BENCHMARK(BM_ConvertMass);

void BM_FromChars(benchmark::State &state)
{
    const auto &texts = fieldTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &text = texts[i];
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
        i = (i + 1) & (sampleCount - 1);
    }
}
BENCHMARK(BM_FromChars);

void BM_ReadNumber(benchmark::State &state)
{
    const auto &texts = fieldTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        // As the converter reads a field: a text that is not a number counts as 0.
        double value = mensurio::readNumber(texts[i]).value_or(0.0);
        benchmark::DoNotOptimize(value);
        i = (i + 1) & (sampleCount - 1);
    }
}
BENCHMARK(BM_ReadNumber);

} // namespace
