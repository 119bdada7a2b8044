/*
 * Computes key sizes from the window width and holds the grid of labels, which also serves as the
 * map for arrow-key moves.
 */
#include "keypad_layout.h"

#include <algorithm>

namespace mensurio {

void KeypadLayout::setWindowWidth(qreal width)
{
    // qFuzzyCompare() is relative and unsuited to values near 0; adding 1 keeps it usable there.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    m_windowWidth = width;
    emit sizeChanged();
}

qreal KeypadLayout::keyWidth() const
{
    // A width of 320 gives 60; from 420 on it stays 80, and below 20 it is 0 rather than negative.
    return std::clamp((m_windowWidth - 20) / 5, qreal(0), qreal(80));
}

qreal KeypadLayout::resetKeyHeight() const
{
    const auto rows = static_cast<qreal>(keyRows().size());
    // Four keys and the three gaps between them: at key height 42 that is 168 + 36 = 204.
    return rows * keyHeight() + (rows - 1) * gap();
}

QVariantList KeypadLayout::keyRows()
{
    static const QVariantList rows {
        QStringList { "1", "2", "3" },
        QStringList { "4", "5", "6" },
        QStringList { "7", "8", "9" },
        QStringList { ".", "0", QStringLiteral("\u232B") },
    };
    return rows;
}

QString KeypadLayout::spokenName(const QString &label)
{
    if (label == QStringLiteral("\u232B"))
        return QStringLiteral("Delete last digit");
    if (label == resetLabel())
        return QStringLiteral("Reset");
    return label;
}

QString KeypadLayout::neighbour(const QString &label, int across, int down)
{
    const QVariantList rows = keyRows();
    const auto columns = static_cast<int>(rows.front().toStringList().size());
    if (label == resetLabel())
        return across < 0 ? rows.front().toStringList().back() : label;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList keys = rows.at(row).toStringList();
        const auto column = static_cast<int>(keys.indexOf(label));
        if (column < 0)
            continue;
        // Only a step right leaves the grid: "6" goes to the reset key, while up from "2" stays on
        // "2".
        if (column + across >= columns)
            return resetLabel();
        const int nextRow = std::clamp(row + down, 0, static_cast<int>(rows.size()) - 1);
        return rows.at(nextRow).toStringList().at(std::clamp(column + across, 0, columns - 1));
    }
    return label;
}

} // namespace mensurio
