import QtQuick
import Mensurio.Templates as T
import Mensurio

// Two segments, "Mass" and "Length"; the chosen one is filled with the accent colour. To
// assistive tools they are radio buttons whose checked state is always the shown category.
Row {
    id: control

    required property int category
    signal chosen(int category)

    // An arrow moves the keys to the other segment and chooses it, as in any group of radio
    // buttons.
    function arrowFrom(index) {
        const other = segments.itemAt(1 - index)
        other.forceActiveFocus(Qt.TabFocusReason)
        other.clicked()
    }

    Repeater {
        id: segments
        model: [
            { label: "Mass", category: ConvertPageModel.Mass },
            { label: "Length", category: ConvertPageModel.Length },
        ]

        // A radio button for its role, which a plain button cannot take on; for the rest it behaves
        // as the app's other buttons do.
        T.RadioButton {
            id: segment
            required property var modelData
            required property int index
            readonly property bool selected: control.category === modelData.category

            objectName: "segment " + modelData.label
            // The window's focus ring follows its round ends.
            readonly property real focusRingRadius: height / 2
            width: control.width / 2
            height: Theme.segmentHeight
            text: modelData.label
            // Shown, not toggled: a click only asks for the category, which then checks it.
            checkable: false
            checked: selected
            indicator: null
            padding: 0
            focusPolicy: Qt.TabFocus
            Accessible.name: text
            Accessible.onPressAction: segment.clicked()
            Accessible.onToggleAction: segment.clicked()
            Keys.onReturnPressed: segment.clicked()
            Keys.onEnterPressed: segment.clicked()
            Keys.onLeftPressed: control.arrowFrom(index)
            Keys.onRightPressed: control.arrowFrom(index)
            Keys.onUpPressed: control.arrowFrom(index)
            Keys.onDownPressed: control.arrowFrom(index)
            // The chosen segment stays chosen: only the other one changes anything.
            onClicked: {
                if (!selected)
                    control.chosen(modelData.category)
            }

            background: Rectangle {
                color: segment.selected ? Theme.accent : Theme.paper
                border.color: Theme.edge
                radius: height / 2
            }
            contentItem: Text {
                text: segment.text
                color: segment.selected ? Theme.textOnAccent : Theme.ink
                font.pixelSize: Theme.valueSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
