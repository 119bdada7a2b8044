import QtQuick
import Mensurio

// The keypad: a grid of digits, "." and "⌫", and the "↺" key beside it. It reports each tapped
// label and interprets nothing.
Row {
    id: numpad

    property alias windowWidth: layout.windowWidth
    readonly property alias layout: layout
    signal keyTapped(string label)

    // The keys by their labels, for the arrows to move between them as in a grid.
    property var keys: ({})
    function focusNeighbour(label, across, down) {
        keys[layout.neighbour(label, across, down)].forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: layout.gap
    rightPadding: 6

    KeypadLayout { id: layout }

    Column {
        spacing: layout.gap
        Repeater {
            model: layout.keyRows
            Row {
                required property var modelData
                spacing: layout.gap
                Repeater {
                    model: parent.modelData
                    KeypadKey {
                        required property string modelData
                        objectName: "key " + modelData
                        text: modelData
                        Accessible.name: layout.spokenName(modelData)
                        width: layout.keyWidth
                        height: layout.keyHeight
                        onClicked: numpad.keyTapped(text)
                        onArrowed: (across, down) => numpad.focusNeighbour(text, across, down)
                        Component.onCompleted: numpad.keys[text] = this
                    }
                }
            }
        }
    }

    KeypadKey {
        objectName: "key " + layout.resetLabel
        text: layout.resetLabel
        Accessible.name: layout.spokenName(text)
        width: layout.keyWidth
        height: layout.resetKeyHeight
        anchors.verticalCenter: parent.verticalCenter
        onClicked: numpad.keyTapped(text)
        onArrowed: (across, down) => numpad.focusNeighbour(text, across, down)
        Component.onCompleted: numpad.keys[text] = this
    }
}
