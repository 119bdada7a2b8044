#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// Turns of a mouse wheel or a touchpad as whole steps through a list: one notch of a mouse
// wheel (120 eighths of a degree) is one step, and the smaller turns of a touchpad add up to
// steps of the same angle. A turn down moves on to the next item.
class WheelSteps : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int notch = 120;

    using QObject::QObject;

    // The index after a turn of angleDelta (as a wheel event reports it) from index, kept
    // inside a list of count items. What is left of a notch waits for the next turn the same
    // way; a turn the other way drops it.
    Q_INVOKABLE int indexAfterTurn(int index, int count, int angleDelta);
    // The index steps items on from index, kept inside a list of count items.
    Q_INVOKABLE static int stepped(int index, int count, int steps);

private:
    int m_pending = 0;
};

} // namespace mensurio
