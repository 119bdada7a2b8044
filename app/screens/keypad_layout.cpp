/*
 * Derives the key sizes from the window width on each read, with nothing cached.
 */
#include "keypad_layout.h"

#include <algorithm>

namespace mensurio {

void KeypadLayout::setWindowWidth(qreal width)
{
    // qFuzzyCompare() is relative and no use near 0, the starting width, hence the 1 added to both
    // sides.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    m_windowWidth = width;
    emit sizeChanged();
}

qreal KeypadLayout::keyWidth() const
{
    // A window 320 wide gives keys of 60; from 420 on they stay at 80.
    return std::clamp((m_windowWidth - 20) / 5, qreal(0), qreal(80));
}

qreal KeypadLayout::resetKeyHeight() const
{
    // Keys 80 wide are 56 high: 4 * 56 and 3 gaps of 12 make 260.
    const auto rows = static_cast<qreal>(keyRows().size());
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

} // namespace mensurio
