#pragma once

#include "change_notifier.h"

#include <cstdint>
#include <string>

namespace mensurio {

// A range of character offsets into a field's text; -1, -1 means none.
struct TextRange
{
    int start = -1;
    int end = -1;

    friend bool operator==(const TextRange &, const TextRange &) = default;
};

struct TextFieldValue
{
    std::string text;
    TextRange selection;
    TextRange composing;

    friend bool operator==(const TextFieldValue &, const TextFieldValue &) = default;
};

// The value of one text field: its text, selection and composing range. Every change notifies
// the listeners at once; assigning a value equal to the current one notifies nobody.
class TextFieldController : public ChangeNotifier
{
public:
    explicit TextFieldController(std::string text);

    const TextFieldValue &value() const { return m_value; }
    const std::string &text() const { return m_value.text; }
    // Counts the changes of the value, so that what is derived from it can be kept until the
    // next one.
    std::uint64_t revision() const { return m_revision; }

    void setValue(TextFieldValue value);
    // The new text with no selection and no composing range.
    void setText(std::string_view text);

private:
    TextFieldValue m_value;
    std::uint64_t m_revision = 0;
};

} // namespace mensurio
