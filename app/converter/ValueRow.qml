import QtQuick
import Mensurio.Templates as T
import Mensurio

// One value of the shown category in one unit: the unit button at the start opens the unit
// picker, the read-only value at the end takes the focus when clicked. Tab only passes through a
// value; Space or Return on it makes it the one the keys edit, as a click does, and so does a
// screen reader's focus action (a value field offers no other).
Rectangle {
    id: valueRow

    objectName: "row" + row
    required property ConvertPageModel converter
    required property int row
    property color symbolColor: Theme.textOnPaper
    property color valueColor: Theme.textOnPaper
    readonly property alias valueField: field
    // Shown in ink: the row the keypad edits.
    readonly property bool isActive: converter.activeRow === row
    readonly property string unit: converter.units[converter.unitIndices[row]] ?? ""
    readonly property bool pickerOpen: picker.item ? picker.item.visible : false
    readonly property int sideMargin: 16

    color: Theme.paper
    border.color: Theme.edge
    border.width: isActive ? Theme.activeEdgeWidth : 1
    implicitHeight: Theme.rowHeight
    radius: height / 2

    PressableButton {
        id: unitButton
        objectName: "unitButton"
        anchors.left: parent.left
        anchors.leftMargin: valueRow.sideMargin
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        text: valueRow.unit
        focusRingRadius: 4
        Accessible.description: "Choose the unit"
        contentItem: Text {
            text: unitButton.text
            color: valueRow.symbolColor
            font.pixelSize: Theme.valueSize
            font.bold: true
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: {
            if (!picker.item)
                picker.setSource("UnitPicker.qml", { objectName: "unitPicker" })
            picker.item.openAt(valueRow.converter.units, valueRow.converter.unitIndices[valueRow.row],
                               valueRow.converter.category, valueRow.Window.activeFocusItem)
        }
    }

    T.TextField {
        id: field
        objectName: "valueField"
        // Wider than the field, the value shows its beginning (sign, leading digits, point: its
        // size) and a mark where it is cut at the end; the tool tip and the accessible text hold
        // all of it.
        readonly property bool cut: contentWidth > width - leftPadding - rightPadding

        anchors.right: parent.right
        anchors.rightMargin: valueRow.sideMargin
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // Narrower in a row too short for both, a margin clear of the unit, which stays whole.
        width: Math.min(Theme.valueFieldWidth,
                        parent.width - unitButton.x - unitButton.width - 2 * valueRow.sideMargin)
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        text: valueRow.converter.texts[valueRow.row] ?? ""
        readOnly: true
        selectByMouse: true
        horizontalAlignment: cut ? TextInput.AlignLeft : TextInput.AlignRight
        autoScroll: !cut
        clip: cut // the ring, outside the field, is the row's child
        font.pixelSize: Theme.valueSize
        color: valueRow.isActive ? Theme.ink : valueRow.valueColor
        selectionColor: Theme.accent
        selectedTextColor: Theme.ink
        background: null
        cursorDelegate: Item {}
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
        Accessible.editable: false
        Accessible.name: valueRow.unit + " value"
        Accessible.description: valueRow.isActive ? "Edited by the keypad" : ""
        T.ToolTip.visible: cut && pointer.hovered
        T.ToolTip.text: text
        T.ToolTip.delay: Theme.toolTipDelay
        readonly property bool byKeyboard: focusReason === Qt.TabFocusReason
                                           || focusReason === Qt.BacktabFocusReason
        onActiveFocusChanged: {
            if (!activeFocus || !byKeyboard)
                valueRow.converter.setFieldFocus(valueRow.row, activeFocus)
        }
        Keys.onSpacePressed: valueRow.converter.pressField(valueRow.row)
        Keys.onReturnPressed: valueRow.converter.pressField(valueRow.row)
        Keys.onEnterPressed: valueRow.converter.pressField(valueRow.row)
        // Qt moves the focus to a clicked field only after this handler. The click's caret
        // recomputes the other rows from the active field, so the click makes this one the
        // active field first, with the mouse's reason: a field that Tab had brought the keys to
        // is the one the keys edit from now on, and its ring goes.
        onReleased: {
            focusReason = Qt.MouseFocusReason
            if (activeFocus)
                valueRow.converter.clickField(valueRow.row)
            else
                forceActiveFocus(Qt.MouseFocusReason)
            valueRow.converter.setSelection(valueRow.row, selectionStart, selectionEnd)
        }

        // Whatever the platform's hover setting, which turns the control's own off.
        HoverHandler { id: pointer }

        Rectangle {
            objectName: "cutMark"
            visible: field.cut
            anchors.right: parent.right
            // A text field draws a cursor's width past its edge, clipped or not.
            anchors.rightMargin: -4
            anchors.verticalCenter: parent.verticalCenter
            height: ellipsis.implicitHeight // clear of the row's border
            width: ellipsis.implicitWidth + field.rightPadding - anchors.rightMargin
            color: valueRow.color

            Text {
                id: ellipsis
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2026"
                font: field.font
                color: field.color
            }
        }
    }

    FocusRing {
        anchors.fill: field
        shown: field.activeFocus && field.byKeyboard
        innerRadius: 4
    }

    // Without a turn: the unit stays.
    function closePicker() {
        if (picker.item)
            picker.item.close()
    }

    // Made on first use, by its address: the picker's type is compiled when first opened, not
    // before the first frame.
    Loader { id: picker }
    Connections {
        target: picker.item
        function onPicked(unitIndex, category) {
            valueRow.converter.unitChanged(unitIndex, category, valueRow.row)
        }
    }
}
