// A seeded random walk of the converter state through every operation a screen can make of it,
// held against the rules written down apart (support/converter_rules.h) after every step.

#include "core/convert_page_state.h"
#include "support/converter_rules.h"
#include "support/seeded_walk.h"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace mensurio::testing {
namespace {

// Applies each random step to the real state and to the rules, then compares the two in full. The
// rules' methods return how many rebuilds the step should cause, which is held against the number
// of listener calls counted.
class StateWalk
{
public:
    explicit StateWalk(std::uint64_t seed) : m_walk(seed)
    {
        // The listener holds this object's address, so a walk must stay where it was made.
        m_state.addListener([this] { ++m_rebuilds; });
    }

    // Walks the steps, or stops at the first disagreement with the rules.
    void walk(int steps)
    {
        // A failure ends the walk, since after one disagreement the two sides would drift apart
        // and later reports would mean little.
        for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
            const int expectedRebuilds = takeStep();
            expectAgreement(expectedRebuilds);
        }
    }

private:
    // One operation of the state, on both; returns the rebuilds the rules expect of it.
    int takeStep()
    {
        // The count covers a single step, so the state has to notify its listeners before the
        // operation returns.
        m_rebuilds = 0;
        // Drawn for each step, even for a key, which goes to whatever field is active and ignores
        // this one.
        const Field field = anyField();
        // The weights add up to 78: keys get 40 and focus changes 10 + 5 = 15, as cases 1 and 2
        // share their code.
        switch (m_walk.weighted({ 40, 10, 5, 8, 10, 5 })) {
        case 0: {
            const auto label = ConverterRules::keyLabels[m_walk.below(13)];
            m_walk.take("key " + std::string(label));
            m_state.onButtonTapped(label);
            return m_rules.key(label);
        }
        case 1:
        case 2: {
            // Focus may be taken from a field that does not have it, or given to one that does;
            // the rules must cover both.
            const bool gained = m_walk.chance(60);
            m_walk.take((gained ? "focus gained by " : "focus lost by ") + describe(field));
            focusOf(field).setHasFocus(gained);
            return m_rules.setFocus(field, gained);
        }
        case 3: {
            const int length = static_cast<int>(m_rules.value(field).text.size());
            // The + 1 lets the caret stand behind the last character: a text of 4 characters has
            // positions 0 to 4.
            int start = m_walk.below(length + 1);
            // Mostly a bare caret, otherwise a range whose ends may come out reversed: 3 and then
            // 1 becomes 1-3.
            int end = m_walk.chance(70) ? start : m_walk.below(length + 1);
            if (end < start)
                std::swap(start, end);
            m_walk.take("selection " + std::to_string(start) + "-" + std::to_string(end) + " in "
                        + describe(field));
            // A copy with a new selection keeps the text as it was, so this step moves the caret
            // without typing.
            TextFieldValue value = controllerOf(field).value();
            value.selection = { start, end };
            controllerOf(field).setValue(std::move(value));
            return m_rules.select(field, start, end);
        }
        case 4: {
            const int unit = m_walk.below(ConverterRules::rows);
            m_walk.take("unit " + std::to_string(unit) + " in " + describe(field));
            // The list handed over must be the one for the field's category, because the index
            // means a different unit in each.
            m_state.handleUnitChanged(
                unit, field.category == Category::mass ? massUnits : lengthUnits, field.row);
            return m_rules.pickUnit(field, unit);
        }
        default: {
            m_walk.take("show " + describe(field.category));
            m_state.setSelectedCategory(field.category == Category::mass ? Unit::mass
                                                                         : Unit::length);
            return m_rules.showCategory(field.category);
        }
        }
    }

    // Builds the account of a disagreement only when there is one: the walk is long.
    void expectAgreement(int expectedRebuilds)
    {
        // Differences are gathered first, so one failure shows everything the step got wrong.
        std::ostringstream disagreements;
        const auto check = [&](bool agrees, const auto &what) {
            if (!agrees)
                disagreements << what << '\n';
        };
        check(m_rebuilds == expectedRebuilds,
              "rebuilds: " + std::to_string(m_rebuilds) + ", expected "
                  + std::to_string(expectedRebuilds));
        check((m_state.selectedCategory() == Unit::mass) == (m_rules.shown() == Category::mass),
              "the category shown");
        // The flag may be up during a unit change but must be down again once the step is over.
        check(!m_state.isChangingUnits(), "still changing units");
        if (activeField() != m_rules.active()) {
            disagreements << "the active field: ";
            print(disagreements, activeField()) << ", expected ";
            print(disagreements, m_rules.active()) << '\n';
        }
        // All fields are compared, not just the one touched, so a step that disturbs another row
        // or the hidden category is noticed.
        for (const Category category : { Category::mass, Category::length }) {
            for (int row = 0; row < ConverterRules::rows; ++row) {
                const Field field { category, row };
                const TextFieldValue &value = controllerOf(field).value();
                const FieldValue shown { value.text, value.selection.start, value.selection.end };
                // FieldValue carries text and selection, so the composing range is checked apart;
                // it must stay at its default.
                if (shown != m_rules.value(field) || value.composing != TextRange {})
                    disagreements << field << ": " << shown << ", expected " << m_rules.value(field)
                                  << '\n';
                check(unitsOf(category)[row] == m_rules.unitIndex(field),
                      describe(field) + ": another unit");
                check(focusOf(field).hasFocus() == m_rules.hasFocus(field),
                      describe(field) + ": another focus");
            }
        }
        // ADD_FAILURE does not return or throw; it is the failure check in walk() that stops the
        // steps.
        if (const std::string found = disagreements.str(); !found.empty())
            ADD_FAILURE() << m_walk.account() << found;
    }

    static std::ostream &print(std::ostream &out, const std::optional<Field> &field)
    {
        return field ? out << *field : out << "none";
    }

    Field anyField()
    {
        // Values in braces are evaluated from left to right, so a seed draws category and then row
        // with any compiler. Function arguments would not promise that order.
        return { m_walk.chance(50) ? Category::mass : Category::length,
                 m_walk.below(ConverterRules::rows) };
    }
    static std::string describe(Category category)
    {
        return category == Category::mass ? "mass" : "length";
    }
    static std::string describe(Field field)
    {
        return describe(field.category) + " row " + std::to_string(field.row);
    }

    ConvertPageState::Controllers &controllersOf(Category category)
    {
        // Returned by reference, so that setValue acts on the state's own controllers and
        // activeField() can compare their addresses.
        return category == Category::mass ? m_state.massControllers() : m_state.lengthControllers();
    }
    TextFieldController &controllerOf(Field field)
    {
        return controllersOf(field.category)[field.row];
    }
    FocusHandle &focusOf(Field field)
    {
        return (field.category == Category::mass ? m_state.massFocus()
                                                 : m_state.lengthFocus())[field.row];
    }
    const ConvertPageState::UnitIndices &unitsOf(Category category) const
    {
        return category == Category::mass ? m_state.massUnitIndex() : m_state.lengthUnitIndex();
    }
    std::optional<Field> activeField()
    {
        for (const Category category : { Category::mass, Category::length }) {
            for (int row = 0; row < ConverterRules::rows; ++row) {
                // The state gives its active controller as a pointer, so the field is found by
                // address. No match, as with a null pointer, counts as no active field.
                if (m_state.activeController() == &controllersOf(category)[row])
                    return Field { category, row };
            }
        }
        return std::nullopt;
    }

    SeededWalk m_walk;
    ConvertPageState m_state;
    ConverterRules m_rules;
    int m_rebuilds = 0;
};

class ConvertPageStateWalk : public ::testing::TestWithParam<WalkSeed>
{
};

TEST_P(ConvertPageStateWalk, AHundredThousandStepsAgreeWithTheRules)
{
    // Printed and flushed before the first step, so the seed is known even if the walk crashes.
    std::cout << "[ walk     ] MENSURIO_WALK_SEED=" << GetParam().seed << std::endl;
    StateWalk(GetParam().seed).walk(GetParam().steps);
}

// Each seed becomes a test of its own, with a fresh state and rules.
INSTANTIATE_TEST_SUITE_P(Seeds, ConvertPageStateWalk, ::testing::ValuesIn(walkSeeds({}, 100'000)),
                         walkSeedName);

} // namespace
} // namespace mensurio::testing
