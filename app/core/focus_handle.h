#pragma once

#include "change_notifier.h"

namespace mensurio {

// Whether one text field has the keyboard focus; listeners hear of every change.
class FocusHandle : public ChangeNotifier
{
public:
    bool hasFocus() const { return m_hasFocus; }
    void setHasFocus(bool hasFocus);

private:
    bool m_hasFocus = false;
};

} // namespace mensurio
