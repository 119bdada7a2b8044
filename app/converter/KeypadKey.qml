import QtQuick

// A raised white key with a black label. The arrows ask to move the keys to a neighbour.
PressableButton {
    id: key

    signal arrowed(int across, int down)

    focusRingRadius: Theme.keyRadius
    Keys.onLeftPressed: arrowed(-1, 0)
    Keys.onRightPressed: arrowed(1, 0)
    Keys.onUpPressed: arrowed(0, -1)
    Keys.onDownPressed: arrowed(0, 1)
    // A key whose label is a sign (delete, reset) says what it does.
    toolTip: Accessible.name !== text ? Accessible.name : ""

    background: Item {
        Rectangle { // the shadow that raises the key
            anchors.fill: parent
            anchors.topMargin: 2
            radius: Theme.keyRadius
            color: Theme.keyShadow
        }
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: 2
            radius: Theme.keyRadius
            color: key.down ? Theme.keyDown : Theme.paper
            border.color: Theme.keyEdge
        }
    }
    contentItem: Text {
        text: key.text
        color: Theme.ink
        font.pixelSize: Theme.keyLabelSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
