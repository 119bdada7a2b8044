import QtQuick

// The ring around the control that has the keyboard's focus, drawn just outside its edge.
Rectangle {
    property bool shown: false
    // The corner radius of the control it rings.
    property real innerRadius: 0

    readonly property real gap: 2 * Theme.focusRingWidth

    anchors.fill: parent
    anchors.margins: -gap
    z: 1
    visible: shown
    radius: innerRadius + gap
    color: Theme.focusRingFill
    border.width: Theme.focusRingWidth
    border.color: Theme.focusRing
}
