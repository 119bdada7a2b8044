/*
 * Both setters ignore an equal value, and otherwise store, raise the revision and notify in that
 * order, so listeners see the new text under a new revision.
 */
#include "text_field_controller.h"

#include <utility>

namespace mensurio {

TextFieldController::TextFieldController(std::string text) : m_value { std::move(text), {}, {} } { }

void TextFieldController::setValue(TextFieldValue value)
{
    if (value == m_value)
        return;
    m_value = std::move(value);
    ++m_revision;
    notifyListeners();
}

void TextFieldController::setText(std::string_view text)
{
    // Equal text still counts as a change when a selection or composing range is cleared.
    const TextRange none;
    if (m_value.text == text && m_value.selection == none && m_value.composing == none)
        return;
    m_value.text.assign(text); // reuses the text's storage: no allocation on most key presses
    m_value.selection = none;
    m_value.composing = none;
    ++m_revision;
    notifyListeners();
}

} // namespace mensurio
