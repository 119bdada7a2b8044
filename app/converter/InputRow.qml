import QtQuick

// Row 0: filled with the accent colour, and the field that has the focus from the start.
ValueRow {
    id: inputRow

    property bool focusTaken: false

    row: 0
    color: Theme.accent
    symbolColor: Theme.textOnAccent
    valueColor: Theme.textOnAccent

    // Once the first frame with the row is on screen, its field takes the focus.
    Connections {
        target: inputRow.Window.window
        enabled: !inputRow.focusTaken
        function onFrameSwapped() {
            inputRow.focusTaken = true
            if (!inputRow.valueField.activeFocus)
                inputRow.valueField.forceActiveFocus()
        }
    }
}
