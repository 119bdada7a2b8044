import QtQuick
import Mensurio.Templates as T
import Mensurio

// A wheel of the category's units in a panel that slides up from the bottom. Every unit the
// person turns the wheel to is reported at once; a click outside, Escape or Return closes it and
// changes nothing more. To assistive tools it is a dialog named by its title, which it does not
// show. Built on the controls' templates, as the converter screen is, so that its first opening
// loads no style and shows at once.
T.Dialog {
    id: picker

    // The units and the category of the row, as they were when it opened: the wheel never
    // follows a change under it (a category switch while it is loaded), so only a turn reports.
    property var units: []
    property int category
    signal picked(int unitIndex, int category)

    // The field that had the focus gets it back when the picker closes.
    readonly property FocusMemory focusBefore: FocusMemory {}

    function openAt(rowUnits, unitIndex, rowCategory, focusedItem) {
        units = rowUnits
        category = rowCategory
        focusBefore.keep(focusedItem)
        wheel.currentIndex = unitIndex
        open()
    }
    // A turn by the keys, a wheel notch or a screen reader's press; a drag turns it itself.
    function turnTo(unitIndex) {
        wheel.turnedByPerson = true
        wheel.currentIndex = unitIndex
        wheel.turnedByPerson = false
    }

    parent: T.Overlay.overlay
    width: parent ? parent.width : 0
    height: Theme.pickerHeight
    y: parent ? parent.height - height : 0
    modal: true
    dim: true
    focus: true
    title: "Choose the unit"
    header: null
    footer: null
    onOpened: unitList.focusCentre()
    onClosed: focusBefore.giveBack()
    padding: 12
    topPadding: 6
    bottomPadding: 0
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    background: Rectangle { color: Theme.paper }
    // Dimmed at once: the first frame after the press shows the picker coming.
    T.Overlay.modal: Rectangle { color: Theme.pickerScrim }

    enter: Transition {
        NumberAnimation { property: "y"; from: picker.parent.height; to: picker.parent.height - picker.height; duration: Theme.pickerOpenDuration; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: picker.parent.height; duration: Theme.pickerCloseDuration }
    }

    // To assistive tools a list named "Unit" whose centre item is selected; a screen reader's press
    // on an item centres it. The centre item has the keys, so that a screen reader says each unit
    // as it comes to the centre: Up and Down move by one unit, Return and Enter close the picker
    // as Escape does, and Tab stays on it (the wheel has nothing else to reach).
    Item {
        id: unitList
        anchors.fill: parent
        focus: true
        Accessible.role: Accessible.List
        Accessible.name: "Unit"
        Keys.onUpPressed: picker.turnTo(turns.stepped(wheel.currentIndex, wheel.count, -1))
        Keys.onDownPressed: picker.turnTo(turns.stepped(wheel.currentIndex, wheel.count, 1))
        Keys.onReturnPressed: picker.close()
        Keys.onEnterPressed: picker.close()
        Keys.onTabPressed: (event) => event.accepted = true
        Keys.onBacktabPressed: (event) => event.accepted = true

        function focusCentre() {
            if (picker.opened && wheel.currentItem)
                wheel.currentItem.forceActiveFocus()
        }

        T.Tumbler {
            id: wheel
            objectName: "wheel"
            property bool turnedByPerson: false

            // Five items of the wheel's item height, centred in the panel.
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: visibleItemCount * Theme.pickerItemHeight
            model: picker.units
            wrap: false
            visibleItemCount: 5
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true // the list above stands for it

            // The wheel's view: a list that does not wrap, its current unit held at the centre.
            contentItem: ListView {
                model: wheel.model
                delegate: wheel.delegate
                clip: true
                snapMode: ListView.SnapToItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                preferredHighlightBegin: (height - Theme.pickerItemHeight) / 2
                preferredHighlightEnd: (height + Theme.pickerItemHeight) / 2
            }
            delegate: Text {
                required property string modelData
                required property int index
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.valueSize
                color: Theme.ink
                scale: Math.abs(T.Tumbler.displacement) < 0.5 ? Theme.pickerMagnification : 1.0
                opacity: 1.0 - Theme.wheelFade * Math.abs(T.Tumbler.displacement)
                               / (wheel.visibleItemCount / 2 + 1)
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData
                Accessible.selectable: true
                Accessible.selected: index === wheel.currentIndex
                Accessible.onPressAction: picker.turnTo(index)
                Keys.forwardTo: [unitList]
            }

            // A drag or a flick moves the wheel; nothing else but a turn above changes the unit.
            onCurrentIndexChanged: if (turnedByPerson || moving) picker.picked(currentIndex, picker.category)
            onCurrentItemChanged: unitList.focusCentre()

            // One wheel notch moves one unit; the wheel's own handling moves it more.
            WheelSteps { id: turns }
            MouseArea {
                anchors.fill: parent
                z: 1
                acceptedButtons: Qt.NoButton
                onWheel: (event) => picker.turnTo(turns.indexAfterTurn(wheel.currentIndex, wheel.count, event.angleDelta.y))
            }
        }
    }
}
