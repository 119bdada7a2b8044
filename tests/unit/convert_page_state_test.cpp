/*
 * Drives a ConvertPageState the way a converter screen does, by focus changes, key taps and unit
 * changes, and compares the texts of its four mass and four length rows. At its centre is the
 * active field: gaining focus selects it, keys edit it, and its text is the source from which the
 * other rows of its category are computed. Focus and the active field are separate and can differ,
 * which several tests rely on.
 */
#include "core/convert_page_state.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mensurio {
namespace {

using Texts = std::array<std::string, 4>;

// Keys are told apart by their label, so these two must be the very characters that the state
// compares with.
const std::string deleteKey = "\u232B";
const std::string resetKey = "\u21BA";

// The texts come in row order, which for unchanged units is g, kg, mg, cg or m, km, mm, cm.
Texts textsOf(ConvertPageState::Controllers &controllers)
{
    return { controllers[0].text(), controllers[1].text(), controllers[2].text(),
             controllers[3].text() };
}

// A converter screen after its first frame: the input row of the mass category has the focus.
class ConvertPageStateTest : public ::testing::Test
{
protected:
    ConvertPageStateTest()
    {
        // The focus is set before the listener is added, so the rebuild it causes is not counted
        // and each test starts with rebuilds at 0.
        state.massFocus()[0].setHasFocus(true);
        state.addListener([this] { ++rebuilds; });
    }

    void tap(const std::vector<std::string> &keys)
    {
        for (const auto &key : keys)
            state.onButtonTapped(key);
    }

    Texts massTexts() { return textsOf(state.massControllers()); }
    Texts lengthTexts() { return textsOf(state.lengthControllers()); }

    ConvertPageState state;
    int rebuilds = 0;
};

// Uses a state of its own because the fixture already has a focused row.
TEST(ConvertPageStateStart, AllFieldsShowZeroAndNoFieldIsActive)
{
    ConvertPageState state;
    EXPECT_EQ(textsOf(state.massControllers()), (Texts { "0", "0", "0", "0" }));
    EXPECT_EQ(textsOf(state.lengthControllers()), (Texts { "0", "0", "0", "0" }));
    // Each entry is the position of that row's unit in the symbol list, so the rows start with
    // four different units.
    EXPECT_EQ(state.massUnitIndex(), (ConvertPageState::UnitIndices { 0, 1, 2, 3 }));
    EXPECT_EQ(state.lengthUnitIndex(), (ConvertPageState::UnitIndices { 0, 1, 2, 3 }));
    EXPECT_EQ(state.selectedCategory(), Unit::mass);
    EXPECT_EQ(state.activeController(), nullptr);
    EXPECT_FALSE(state.isLogin());
    EXPECT_EQ(state.userEmail(), "");
    EXPECT_FALSE(state.isChangingUnits());

    state.onButtonTapped("5"); // no active field: nothing happens
    EXPECT_EQ(textsOf(state.massControllers()), (Texts { "0", "0", "0", "0" }));
}

TEST_F(ConvertPageStateTest, GainingFocusMakesTheFieldActiveAndLosingItDoesNot)
{
    EXPECT_EQ(state.activeController(), &state.massControllers()[0]);
    // Keys still reach the field after it has lost the focus, for example to another part of the
    // screen. Losing it causes no rebuild either.
    state.massFocus()[0].setHasFocus(false);
    EXPECT_EQ(state.activeController(), &state.massControllers()[0]);
    EXPECT_EQ(rebuilds, 0);
    state.massFocus()[2].setHasFocus(true);
    EXPECT_EQ(state.activeController(), &state.massControllers()[2]);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(massTexts(), (Texts { "0", "0", "0", "0" })); // focus alone recomputes nothing
}

TEST_F(ConvertPageStateTest, KeysEditTheActiveFieldAndTheOtherRowsFollow)
{
    struct Case
    {
        std::vector<std::string> keys;
        Texts texts; // g, kg, mg, cg
    };
    // The first digit replaces a lone "0", while a point is appended to it: "0", "7" gives "7",
    // but "." gives "0.". The other rows show the computed number, so "1.50" g stands beside
    // "0.0015" kg.
    const std::vector<Case> cases = {
        { { "1" }, { "1", "0.001", "1000", "100" } },
        { { "0" }, { "0", "0", "0", "0" } }, // "0" on a lone "0" keeps it
        { { "0", "7" }, { "7", "0.007", "7000", "700" } },
        { { ".", "." }, { "0.", "0", "0", "0" } },
        { { "1", ".", "5", "0" }, { "1.50", "0.0015", "1500", "150" } }, // typed text stays
        { { "1", "2", deleteKey }, { "1", "0.001", "1000", "100" } },
        { { "5", deleteKey }, { "0", "0", "0", "0" } }, // one character left becomes "0"
        { { deleteKey }, { "0", "0", "0", "0" } },
        { { "1", "2", resetKey }, { "0", "0", "0", "0" } },
        { { "1", "2", "3", "4", "5", "6", "7", "8", "9" },
          { "123456789", "123456.789", "123456789000", "12345678900" } },
    };
    for (const auto &[keys, texts] : cases) {
        // The state lives on from case to case, so each one begins by resetting the rows to "0".
        ConvertPageStateTest::tap({ resetKey });
        tap(keys);
        EXPECT_EQ(massTexts(), texts) << ::testing::PrintToString(keys);
    }
    EXPECT_EQ(lengthTexts(), (Texts { "0", "0", "0", "0" }));
}

TEST_F(ConvertPageStateTest, EachKeyPressRebuildsOnceAndWritesEachRowOnce)
{
    std::array<int, 4> writes {};
    // The row is captured by value because the loop variable is gone by the time the listener
    // runs.
    for (int row = 0; row < 4; ++row)
        state.massControllers()[row].addListener([&writes, row] { ++writes[row]; });

    tap({ "3" });
    EXPECT_EQ(rebuilds, 1);
    // One write per row also shows that rewriting the other rows does not set off another round of
    // computing.
    EXPECT_EQ(writes, (std::array<int, 4> { 1, 1, 1, 1 }));

    tap({ "." }); // "3." reads as 3: the other rows already hold their texts
    EXPECT_EQ(rebuilds, 2);
    // Row 0 went from "3" to "3." and notified; setting an equal text in the others did not.
    EXPECT_EQ(writes, (std::array<int, 4> { 2, 1, 1, 1 }));

    tap({ "." }); // a second point changes nothing, but the step still rebuilds
    EXPECT_EQ(rebuilds, 3);
    EXPECT_EQ(writes, (std::array<int, 4> { 2, 1, 1, 1 }));
}

TEST_F(ConvertPageStateTest, ASelectionChangeRecomputesFromTheNewlyActiveField)
{
    tap({ "2", ".", "5", "0" });
    state.massFocus()[0].setHasFocus(false);
    state.massFocus()[3].setHasFocus(true);
    // Moving the focus to row 3 leaves "2.50" as it was typed, since nothing is computed until a
    // row changes.
    EXPECT_EQ(massTexts(), (Texts { "2.50", "0.0025", "2500", "250" }));

    // A click into a row changes only its selection.
    state.massControllers()[2].setValue({ "2500", { 1, 1 }, {} });
    // The change in row 2 makes the state compute from the active row 3: 250 cg is 2.5 g, which
    // now replaces the typed "2.50".
    EXPECT_EQ(massTexts(), (Texts { "2.5", "0.0025", "2500", "250" }));
    // Row 2 got back the text it already had, and setting a text clears the selection.
    EXPECT_EQ(state.massControllers()[2].value().selection, TextRange {});
}

TEST_F(ConvertPageStateTest, TextsThatAreNotNumbersReadAsZero)
{
    // The active row keeps its text even if it cannot be read; the others then show "0".
    // "Infinity" and exponents are readable, as they can come out of a conversion: 1e+24 g is
    // 1e+21 kg.
    const std::vector<std::pair<std::string, Texts>> cases = {
        { "1e+24.", { "1e+24.", "0", "0", "0" } },
        { "Infinity5", { "Infinity5", "0", "0", "0" } },
        { "Infinity", { "Infinity", "Infinity", "Infinity", "Infinity" } },
        { "1e+24", { "1e+24", "1e+21", "1e+27", "1e+26" } },
    };
    for (const auto &[text, texts] : cases) {
        state.massControllers()[0].setText(text);
        EXPECT_EQ(massTexts(), texts) << text;
    }
}

TEST_F(ConvertPageStateTest, ChangingTheActiveRowsUnitRewritesTheOtherRows)
{
    tap({ "1" });
    // The arguments are the new unit's position, the symbol list that tells the category, and the
    // row. The active row keeps its text, so "1" now means 1 kg and the mg row becomes 1000000.
    state.handleUnitChanged(1, massUnits, 0); // g -> kg
    EXPECT_EQ(state.massUnitIndex(), (ConvertPageState::UnitIndices { 1, 1, 2, 3 }));
    EXPECT_EQ(massTexts(), (Texts { "1", "1", "1000000", "100000" }));
    EXPECT_FALSE(state.isChangingUnits());
    // One rebuild for the key and one for the unit change, although the latter rewrote three rows.
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(ConvertPageStateTest, ChangingAnotherRowsUnitRewritesOnlyThatRow)
{
    tap({ "1" });
    // Two rows may show the same unit: row 1 now repeats the mg of row 2.
    state.handleUnitChanged(2, massUnits, 1); // kg -> mg
    EXPECT_EQ(state.massUnitIndex(), (ConvertPageState::UnitIndices { 0, 2, 2, 3 }));
    EXPECT_EQ(massTexts(), (Texts { "1", "1000", "1000", "100" }));

    // The list has four symbols, so 4 is the first position past its end.
    state.handleUnitChanged(4, massUnits, 1); // out of range: ignored
    state.handleUnitChanged(0, massUnits, -1);
    EXPECT_EQ(state.massUnitIndex(), (ConvertPageState::UnitIndices { 0, 2, 2, 3 }));
}

TEST(ConvertPageStateUnits, AUnitChangeWithNoActiveFieldMakesRowZeroActiveWithoutFocus)
{
    ConvertPageState state;
    state.massControllers()[0].setText("2"); // no active field: nothing follows
    EXPECT_EQ(textsOf(state.massControllers()), (Texts { "2", "0", "0", "0" }));

    // Row 0 becomes the source, and 2 g gives 2000 mg in row 1. Rows 2 and 3 keep their "0"
    // because just the changed row is computed.
    state.handleUnitChanged(2, massUnits, 1);
    EXPECT_EQ(state.activeController(), &state.massControllers()[0]);
    EXPECT_FALSE(state.massFocus()[0].hasFocus());
    EXPECT_EQ(textsOf(state.massControllers()), (Texts { "2", "2000", "0", "0" }));
}

TEST_F(ConvertPageStateTest, AUnitChangeInTheOtherCategoryMakesItsRowZeroActive)
{
    tap({ "5" });
    state.lengthControllers()[0].setText("3"); // mass is active: the length rows stay
    EXPECT_EQ(lengthTexts(), (Texts { "3", "0", "0", "0" }));

    // The source moves to length row 0, so 3 m gives 0.003 km in row 2, and again the remaining
    // rows stay as they are.
    state.handleUnitChanged(1, lengthUnits, 2); // length row 2: mm -> km
    EXPECT_EQ(state.activeController(), &state.lengthControllers()[0]);
    // The focus stays on the mass row although a length row is now active.
    EXPECT_TRUE(state.massFocus()[0].hasFocus());
    EXPECT_FALSE(state.lengthFocus()[0].hasFocus());
    EXPECT_EQ(lengthTexts(), (Texts { "3", "0", "0.003", "0" }));
    EXPECT_EQ(massTexts(), (Texts { "5", "0.005", "5000", "500" }));
}

TEST_F(ConvertPageStateTest, SwitchingTheCategoryKeepsTheHiddenFieldActive)
{
    state.setSelectedCategory(Unit::length);
    EXPECT_EQ(state.selectedCategory(), Unit::length);
    EXPECT_EQ(rebuilds, 1);

    // The key goes to the mass row that is no longer shown, so its result appears only after
    // switching back.
    tap({ "5" });
    EXPECT_EQ(lengthTexts(), (Texts { "0", "0", "0", "0" }));
    state.setSelectedCategory(Unit::mass);
    EXPECT_EQ(massTexts(), (Texts { "5", "0.005", "5000", "500" }));
}

TEST_F(ConvertPageStateTest, ALengthFieldTakesOverOnceFocused)
{
    state.setSelectedCategory(Unit::length);
    state.massFocus()[0].setHasFocus(false);
    // Gaining focus is what moves the active field to the other category. Row 1 holds km, so "2"
    // gives 2000 m, and the mass rows are left alone.
    state.lengthFocus()[1].setHasFocus(true);
    tap({ "2" });
    EXPECT_EQ(lengthTexts(), (Texts { "2000", "2", "2000000", "200000" }));
    EXPECT_EQ(massTexts(), (Texts { "0", "0", "0", "0" }));
}

} // namespace
} // namespace mensurio
