import QtQuick

// A raised white key with a black label.
PressableButton {
    id: key

    focusRingRadius: Theme.keyRadius
    // A key whose label is a sign (delete, reset) says what it does.
    toolTip: Accessible.name !== text ? Accessible.name : ""

    background: Item {
        Rectangle { // the shadow that raises the key
            anchors.fill: parent
            anchors.topMargin: 2
            radius: Theme.keyRadius
            color: "#33000000"
        }
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: 2
            radius: Theme.keyRadius
            color: key.down ? "#EEEEEE" : Theme.paper
            border.color: "#E0E0E0"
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
