#include "convert_page_state.h"

#include "number_reader.h"

#include <optional>
#include <string>

namespace mensurio {
namespace {

constexpr std::string_view deleteKey = "\u232B"; // ⌫
constexpr std::string_view resetKey = "\u21BA"; // ↺

// The text a keypad key makes of the active field's text, or nothing when the key changes
// nothing: a lone "0" gives way to the first digit, and there is one "." at most.
std::optional<std::string> editedText(const std::string &text, std::string_view key)
{
    if (key == deleteKey) {
        if (text.empty())
            return std::nullopt;
        return text.size() == 1 ? std::string("0") : text.substr(0, text.size() - 1);
    }
    if (key == resetKey)
        return std::string("0");
    if (key == ".") {
        if (text.find('.') != std::string::npos)
            return std::nullopt;
        return text + '.';
    }
    if (text == "0")
        return std::string(key);
    return text + std::string(key);
}

} // namespace

int ConvertPageState::Category::rowOf(const TextFieldController *controller) const
{
    for (int row = 0; row < rowCount; ++row) {
        if (&controllers[row] == controller)
            return row;
    }
    return -1;
}

ConvertPageState::SetState::SetState(ConvertPageState &state) : m_state(state)
{
    ++m_state.m_setStateDepth;
}

ConvertPageState::SetState::~SetState()
{
    if (--m_state.m_setStateDepth == 0)
        m_state.notifyListeners();
}

ConvertPageState::ConvertPageState()
{
    // Focus listeners first, mass rows before length rows, then the propagation.
    listenTo(m_mass);
    listenTo(m_length);
    for (Category *category : { &m_mass, &m_length }) {
        for (auto &controller : category->controllers)
            controller.addListener([this] { _updateDependentFields(); });
    }
}

void ConvertPageState::listenTo(Category &category)
{
    for (int row = 0; row < rowCount; ++row) {
        // Gaining focus makes the row's field active; losing it changes nothing.
        category.focus[row].addListener([this, &category, row] {
            if (!category.focus[row].hasFocus())
                return;
            const SetState setState(*this);
            m_activeController = &category.controllers[row];
        });
    }
}

ConvertPageState::Category &ConvertPageState::categoryOf(const TextFieldController *controller)
{
    return m_mass.rowOf(controller) >= 0 ? m_mass : m_length;
}

double ConvertPageState::activeValue()
{
    const auto revision = m_activeController->revision();
    if (m_activeValue.controller != m_activeController || m_activeValue.revision != revision) {
        const double value = readNumber(m_activeController->text()).value_or(0.0);
        m_activeValue = { m_activeController, revision, value };
    }
    return m_activeValue.value;
}

void ConvertPageState::_updateDependentFields()
{
    if (m_activeController == nullptr || m_isChangingUnits)
        return;
    const SetState setState(*this);
    Category &category = categoryOf(m_activeController);
    const double value = activeValue();
    const int activeRow = category.rowOf(m_activeController);
    const auto source = category.symbolOfRow(activeRow);
    // Each write notifies, and so runs this again, nested, before the next row: the nested run
    // writes the same texts, which notify nobody, so the nesting ends within four levels.
    for (int row = 0; row < rowCount; ++row) {
        if (row != activeRow)
            category.controllers[row].setText(
                category.convert(source, category.symbolOfRow(row), value));
    }
}

void ConvertPageState::onButtonTapped(std::string_view key)
{
    if (m_activeController == nullptr)
        return;
    const SetState setState(*this);
    if (auto text = editedText(m_activeController->text(), key))
        m_activeController->setText(*text);
}

void ConvertPageState::handleUnitChanged(int unitIndex, const UnitSymbols &units, int row)
{
    if (unitIndex < 0 || unitIndex >= rowCount || row < 0 || row >= rowCount)
        return;
    const SetState setState(*this);
    m_isChangingUnits = true;
    Category &category = &units == &massUnits ? m_mass : m_length;
    category.unitIndex[row] = unitIndex;
    const auto newSymbol = category.symbolOfRow(row);
    if (category.rowOf(m_activeController) < 0)
        m_activeController = &category.controllers[0]; // focus stays where it is
    const double value = activeValue();
    const int activeRow = category.rowOf(m_activeController);
    if (activeRow == row) {
        // The active text now stands for a quantity in the new unit.
        for (int other = 0; other < rowCount; ++other) {
            if (other != row)
                category.controllers[other].setText(
                    category.convert(newSymbol, category.symbolOfRow(other), value));
        }
    } else {
        category.controllers[row].setText(
            category.convert(category.symbolOfRow(activeRow), newSymbol, value));
    }
    m_isChangingUnits = false;
}

void ConvertPageState::setSelectedCategory(Unit category)
{
    const SetState setState(*this);
    m_selectedCategory = category;
}

void ConvertPageState::setSignedIn(std::string userEmail)
{
    const SetState setState(*this);
    m_isLogin = true;
    m_userEmail = std::move(userEmail);
}

void ConvertPageState::clearLogin()
{
    const SetState setState(*this);
    m_isLogin = false;
}

} // namespace mensurio
