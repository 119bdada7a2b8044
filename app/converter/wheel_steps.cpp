/*
 * Adds up wheel turns into whole list steps, carrying the remainder in m_pending.
 */
#include "wheel_steps.h"

#include <algorithm>

namespace mensurio {

int WheelSteps::indexAfterTurn(int index, int count, int angleDelta)
{
    if ((m_pending < 0 && angleDelta > 0) || (m_pending > 0 && angleDelta < 0))
        m_pending = 0;
    m_pending += angleDelta;
    // Division truncates towards zero: -150 gives -1 notch, one step forward, and leaves -30.
    const int notches = m_pending / notch;
    m_pending -= notches * notch;
    return stepped(index, count, -notches);
}

int WheelSteps::stepped(int index, int count, int steps)
{
    if (count <= 0)
        return index;
    return std::clamp(index + steps, 0, count - 1);
}

} // namespace mensurio
