// The cost of one key press on the converter, beside the three conversions it results in, and
// how it grows with the length of the text being edited.

#include "core/convert_page_state.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

const std::string deleteKey = "\u232B";

// The input row (grams) is active and holds "1234"; the iterations alternate between typing a
// digit and deleting it, so every press changes all four rows and the text keeps its length.
void BM_KeyPress(benchmark::State &state)
{
    mensurio::ConvertPageState page;
    page.massFocus()[0].setHasFocus(true);
    page.massControllers()[0].setText("1234");
    bool typeDigit = true;
    for (auto _ : state) {
        page.onButtonTapped(typeDigit ? "5" : deleteKey);
        typeDigit = !typeDigit;
    }
    benchmark::DoNotOptimize(page.massControllers()[1].text());
}
BENCHMARK(BM_KeyPress);

// What one of those key presses computes once: the other three rows, from 12345 or 1234 grams.
void BM_ThreeConversions(benchmark::State &state)
{
    const std::array values { 12345.0, 1234.0 };
    std::size_t i = 0;
    for (auto _ : state) {
        const double value = values[i];
        auto kilograms = mensurio::convertMass("g", "kg", value);
        auto milligrams = mensurio::convertMass("g", "mg", value);
        auto centigrams = mensurio::convertMass("g", "cg", value);
        benchmark::DoNotOptimize(kilograms);
        benchmark::DoNotOptimize(milligrams);
        benchmark::DoNotOptimize(centigrams);
        i ^= 1U;
    }
}
BENCHMARK(BM_ThreeConversions);

// A key press on a field whose text has state.range(0) characters: "1234." and then digits.
void BM_KeyPressOnLongText(benchmark::State &state)
{
    std::string text = "1234.";
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += static_cast<char>('0' + text.size() % 10);
    mensurio::ConvertPageState page;
    page.massFocus()[0].setHasFocus(true);
    page.massControllers()[0].setText(text);
    bool typeDigit = true;
    for (auto _ : state) {
        page.onButtonTapped(typeDigit ? "7" : deleteKey);
        typeDigit = !typeDigit;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeyPressOnLongText)->Arg(100)->Arg(1'000)->Arg(10'000)->Complexity();

} // namespace
