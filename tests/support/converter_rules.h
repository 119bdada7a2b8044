#pragma once

// The converter's rules written down a second time, plainly and apart from the app's state, so
// that a walk through the app can be held against them at every step. Only the number text and
// the conversion arithmetic come from the app (they are checked against ECMAScript elsewhere).

#include "core/conversion.h"
#include "core/number_reader.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace mensurio::testing {

enum class Category { mass, length };

inline Category other(Category category)
{
    return category == Category::mass ? Category::length : Category::mass;
}

inline std::ostream &operator<<(std::ostream &out, Category category)
{
    return out << (category == Category::mass ? "mass" : "length");
}

// One of the eight value fields.
struct Field
{
    Category category = Category::mass;
    int row = 0;

    friend bool operator==(const Field &, const Field &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Field &field)
    {
        return out << field.category << " row " << field.row;
    }
};

// A field's value: its text and its selection (-1, -1: none; a click leaves a caret, start ==
// end). Writing a field's text clears its selection.
struct FieldValue
{
    std::string text = "0";
    int selectionStart = -1;
    int selectionEnd = -1;

    friend bool operator==(const FieldValue &, const FieldValue &) = default;
    friend std::ostream &operator<<(std::ostream &out, const FieldValue &value)
    {
        out << '"' << value.text << '"';
        if (value.selectionStart >= 0)
            out << " [" << value.selectionStart << ", " << value.selectionEnd << ']';
        return out;
    }
};

class ConverterRules
{
public:
    static constexpr int rows = 4;
    static constexpr std::array<std::string_view, 13> keyLabels { "1", "2",      "3",     "4", "5",
                                                                  "6", "7",      "8",     "9", ".",
                                                                  "0", "\u232B", "\u21BA" };

    Category shown() const { return m_shown; }
    const FieldValue &value(Field field) const { return slot(m_values, field); }
    int unitIndex(Field field) const { return slot(m_units, field); }
    std::string_view symbol(Field field) const
    {
        static constexpr std::array<std::array<std::string_view, rows>, 2> symbols { {
            { "g", "kg", "mg", "cg" },
            { "m", "km", "mm", "cm" },
        } };
        return symbols[index(field.category)][unitIndex(field)];
    }
    // The field the keypad edits; none until a field has gained the focus or a unit changed.
    std::optional<Field> active() const { return m_active; }
    bool hasFocus(Field field) const { return slot(m_focus, field); }

    // Each operation below returns how often the screen has to be drawn anew: once for each
    // operation that changes the state in one step, none for one that changes nothing.

    // A field's focus handle is told whether its field has the focus. Gaining it makes the
    // field active; losing it changes nothing, not even the active field.
    int setFocus(Field field, bool hasFocus)
    {
        if (slot(m_focus, field) == hasFocus)
            return 0;
        slot(m_focus, field) = hasFocus;
        if (!hasFocus)
            return 0;
        m_active = field;
        return 1;
    }

    // A keypad label: a lone "0" gives way to the first digit, there is one "." at most, "⌫"
    // takes the last character (the last one leaves "0") and "↺" starts again from "0".
    int key(std::string_view label)
    {
        if (!m_active)
            return 0;
        const std::string &text = value(*m_active).text;
        std::optional<std::string> edited;
        if (label == keyLabels[11]) {
            if (!text.empty())
                edited = text.size() == 1 ? "0" : text.substr(0, text.size() - 1);
        } else if (label == keyLabels[12]) {
            edited = "0";
        } else if (label == ".") {
            if (text.find('.') == std::string::npos)
                edited = text + ".";
        } else {
            edited = text == "0" ? std::string(label) : text + std::string(label);
        }
        if (edited && write(*m_active, *edited))
            propagate();
        return 1;
    }

    // The selection in a field changed (a click leaves a caret). Any change of any field's value
    // recomputes the active field's category from the active field.
    int select(Field field, int start, int end)
    {
        FieldValue &changed = slot(m_values, field);
        if (changed.selectionStart == start && changed.selectionEnd == end)
            return 0;
        changed.selectionStart = start;
        changed.selectionEnd = end;
        return propagate() ? 1 : 0;
    }

    // A row's picker chose a unit. With no active field in that category, its row 0 becomes the
    // active one (without the focus). The active row's own unit: its text now stands for the new
    // unit and the other rows follow; another row's unit: only that row is rewritten.
    int pickUnit(Field field, int unit)
    {
        slot(m_units, field) = unit;
        if (!m_active || m_active->category != field.category)
            m_active = Field { field.category, 0 };
        const double amount = activeAmount();
        if (m_active->row == field.row) {
            for (int row = 0; row < rows; ++row) {
                if (row != field.row)
                    write({ field.category, row },
                          converted(field, { field.category, row }, amount));
            }
        } else {
            write(field, converted(*m_active, field, amount));
        }
        return 1;
    }

    // The other category's rows are shown; nothing else changes, not even the active field.
    int showCategory(Category category)
    {
        m_shown = category;
        return 1;
    }

private:
    template<typename T> using PerField = std::array<std::array<T, rows>, 2>;

    static int index(Category category) { return category == Category::mass ? 0 : 1; }
    template<typename T> static T &slot(PerField<T> &table, Field field)
    {
        return table[index(field.category)][field.row];
    }
    template<typename T> static const T &slot(const PerField<T> &table, Field field)
    {
        return table[index(field.category)][field.row];
    }

    // The text, with no selection; whether that changed the field's value.
    bool write(Field field, std::string text)
    {
        const FieldValue written { std::move(text) };
        if (slot(m_values, field) == written)
            return false;
        slot(m_values, field) = written;
        return true;
    }
    double activeAmount() const { return readNumber(value(*m_active).text).value_or(0.0); }
    std::string converted(Field from, Field to, double amount) const
    {
        const auto convert = from.category == Category::mass ? convertMass : convertLength;
        return convert(symbol(from), symbol(to), amount).toString();
    }
    // The active field's category follows the active field: every other row shows its value.
    bool propagate()
    {
        if (!m_active)
            return false;
        const double amount = activeAmount();
        for (int row = 0; row < rows; ++row) {
            const Field field { m_active->category, row };
            if (row != m_active->row)
                write(field, converted(*m_active, field, amount));
        }
        return true;
    }

    Category m_shown = Category::mass;
    PerField<FieldValue> m_values {};
    PerField<int> m_units { { { 0, 1, 2, 3 }, { 0, 1, 2, 3 } } };
    PerField<bool> m_focus {};
    std::optional<Field> m_active;
};

} // namespace mensurio::testing
