/*
 * Stores the focus flag before notifying, so listeners read the new state.
 */
#include "focus_handle.h"

namespace mensurio {

void FocusHandle::setHasFocus(bool hasFocus)
{
    if (hasFocus == m_hasFocus)
        return;
    m_hasFocus = hasFocus;
    notifyListeners();
}

} // namespace mensurio
