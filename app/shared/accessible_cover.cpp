/*
 * Stores the covered flag, then tells bindings and any active assistive tool, which may read it
 * back at once.
 */
#include "accessible_cover.h"

#include <QAccessible>

namespace mensurio {

void AccessibleCover::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    emit coveredChanged();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace mensurio
