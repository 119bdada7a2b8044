import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mensurio

// One value of the shown category in one unit: the unit button at the start opens the unit
// picker, the read-only value at the end takes the focus when clicked.
Rectangle {
    id: valueRow

    objectName: "row" + row
    required property ConvertPageModel converter
    required property int row
    property color symbolColor: Theme.accent
    property color valueColor: Theme.accent
    readonly property alias valueField: field
    readonly property bool hasFocus: converter.focusedRow === row

    color: Theme.paper
    border.color: Theme.accent
    implicitHeight: Theme.rowHeight
    radius: height / 2

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        AbstractButton {
            id: unitButton
            objectName: "unitButton"
            text: valueRow.converter.units[valueRow.converter.unitIndices[valueRow.row]] ?? ""
            focusPolicy: Qt.NoFocus
            Layout.fillHeight: true
            Accessible.name: text
            contentItem: Text {
                text: unitButton.text
                color: valueRow.symbolColor
                font.pixelSize: Theme.valueSize
                font.bold: true
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                picker.active = true
                picker.item.openAt(valueRow.converter.unitIndices[valueRow.row],
                                   valueRow.converter.category, valueRow.Window.activeFocusItem)
            }
        }

        Item { Layout.fillWidth: true }

        TextField {
            id: field
            objectName: "valueField"
            Layout.preferredWidth: Theme.valueFieldWidth
            Layout.fillHeight: true
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            text: valueRow.converter.texts[valueRow.row] ?? ""
            readOnly: true
            selectByMouse: true
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: Theme.valueSize
            color: valueRow.hasFocus ? Theme.ink : valueRow.valueColor
            background: null
            cursorDelegate: Item {}
            Accessible.role: Accessible.EditableText
            Accessible.readOnly: true
            Accessible.name: text
            onActiveFocusChanged: valueRow.converter.setFieldFocus(valueRow.row, activeFocus)
            onReleased: valueRow.converter.setSelection(valueRow.row, selectionStart, selectionEnd)
        }
    }

    // Made on first use: the first frame does not show it.
    Loader {
        id: picker
        active: false
        sourceComponent: UnitPicker {
            objectName: "unitPicker"
            units: valueRow.converter.units
            onPicked: (unitIndex, category) => valueRow.converter.unitChanged(unitIndex, category, valueRow.row)
        }
    }
}
