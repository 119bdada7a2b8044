#pragma once

#include "change_notifier.h"
#include "conversion.h"
#include "focus_handle.h"
#include "text_field_controller.h"
#include "units.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mensurio {

// The state of the converter screen: the category on show and, for each category, four rows
// with a unit, a text field controller and a focus handle. The field that last gained focus is
// the active field; the keypad edits it, and every change of it recomputes the other three rows
// of its category. Listeners of the state itself hear once per operation, when the screen has
// to show the new state.
class ConvertPageState : public ChangeNotifier
{
public:
    static constexpr int rowCount = 4;
    using UnitIndices = std::array<int, rowCount>;
    using Controllers = std::array<TextFieldController, rowCount>;
    using FocusHandles = std::array<FocusHandle, rowCount>;

    ConvertPageState();

    bool isLogin() const { return m_isLogin; }
    const std::string &userEmail() const { return m_userEmail; }
    Unit selectedCategory() const { return m_selectedCategory; }
    bool isChangingUnits() const { return m_isChangingUnits; }

    const UnitIndices &massUnitIndex() const { return m_mass.unitIndex; }
    const UnitIndices &lengthUnitIndex() const { return m_length.unitIndex; }
    Controllers &massControllers() { return m_mass.controllers; }
    Controllers &lengthControllers() { return m_length.controllers; }
    const Controllers &massControllers() const { return m_mass.controllers; }
    const Controllers &lengthControllers() const { return m_length.controllers; }
    FocusHandles &massFocus() { return m_mass.focus; }
    FocusHandles &lengthFocus() { return m_length.focus; }
    const FocusHandles &massFocus() const { return m_mass.focus; }
    const FocusHandles &lengthFocus() const { return m_length.focus; }
    // The field that drives the others, or null before any field has been active.
    const TextFieldController *activeController() const { return m_activeController; }

    // Edits the active field by a keypad label: "0" to "9", ".", "⌫" (delete) or "↺" (reset).
    void onButtonTapped(std::string_view key);
    // A row's unit picker chose the unit at unitIndex of units (massUnits or lengthUnits, told
    // apart by address) for the row (0 to 3). Indices outside 0 to 3 are ignored.
    void handleUnitChanged(int unitIndex, const UnitSymbols &units, int row);
    // The category switch chose a category.
    void setSelectedCategory(Unit category);
    // The signed-in user's record was loaded: the drawer shows the address.
    void setSignedIn(std::string userEmail);
    // Signed out, or the account failed: the drawer shows "Login / Signup"; the address stays.
    void clearLogin();

private:
    using Convert = NumberText (*)(std::string_view from, std::string_view to, double value);

    // One category's rows, with what the rules of that category work with.
    struct Category
    {
        const UnitSymbols &units;
        Convert convert;
        UnitIndices unitIndex { 0, 1, 2, 3 };
        Controllers controllers { TextFieldController("0"), TextFieldController("0"),
                                  TextFieldController("0"), TextFieldController("0") };
        FocusHandles focus {};

        std::string_view symbolOfRow(int row) const { return units[unitIndex[row]]; }
        // The row of a controller of this category, or -1.
        int rowOf(const TextFieldController *controller) const;
    };

    // Every change of state happens inside one of these; the outermost one, when it ends,
    // tells the listeners that the screen must show the new state.
    class SetState
    {
    public:
        explicit SetState(ConvertPageState &state);
        ~SetState();
        SetState(const SetState &) = delete;
        SetState &operator=(const SetState &) = delete;

    private:
        ConvertPageState &m_state;
    };

    void listenTo(Category &category);
    Category &categoryOf(const TextFieldController *controller);
    // The active field's value; a text that is not a number counts as 0.
    double activeValue();
    void _updateDependentFields();

    bool m_isLogin = false;
    std::string m_userEmail;
    Unit m_selectedCategory = Unit::mass;
    Category m_mass { massUnits, convertMass };
    Category m_length { lengthUnits, convertLength };
    bool m_isChangingUnits = false;
    TextFieldController *m_activeController = nullptr;
    int m_setStateDepth = 0;

    // The active value as last read: the nested propagation reads the same text again.
    struct ReadValue
    {
        const TextFieldController *controller = nullptr;
        std::uint64_t revision = 0;
        double value = 0;
    } m_activeValue;
};

} // namespace mensurio
