import QtQuick
import QtQuick.Controls
import Mensurio

// Two segments, "Mass" and "Length"; the chosen one is filled with the accent colour.
Row {
    id: control

    required property int category
    signal chosen(int category)

    Repeater {
        model: [
            { label: "Mass", category: ConvertPageModel.Mass },
            { label: "Length", category: ConvertPageModel.Length },
        ]

        RadioButton {
            id: segment
            required property var modelData
            readonly property bool selected: control.category === modelData.category

            objectName: "segment " + modelData.label
            width: control.width / 2
            height: Theme.segmentHeight
            text: modelData.label
            checked: selected
            focusPolicy: Qt.NoFocus
            indicator: null
            padding: 0
            Accessible.name: text
            // The chosen segment stays chosen: only the other one changes anything.
            onClicked: {
                checked = Qt.binding(() => selected)
                if (!selected)
                    control.chosen(modelData.category)
            }

            background: Rectangle {
                color: segment.selected ? Theme.accent : Theme.paper
                border.color: Theme.accent
                radius: height / 2
            }
            contentItem: Text {
                text: segment.text
                color: segment.selected ? Theme.paper : Theme.ink
                font.pixelSize: Theme.valueSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
