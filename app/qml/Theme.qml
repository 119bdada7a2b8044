pragma Singleton
import QtQuick

// The colours and sizes of every screen, in one place.
QtObject {
    readonly property color accent: "#FFC82D" // qtquickcontrols2.conf gives it to the Material style
    readonly property color ink: "black"
    readonly property color paper: "white"
    readonly property color danger: "#E53935"
    readonly property color muted: "#9E9E9E"
    readonly property color scrollMark: "#BDBDBD"
    readonly property color scrim: "#52000000"
    readonly property color messageBar: "#323232"
    // Dark blue: it stands out on the white and on the accent colour alike.
    readonly property color focusRing: "#1565C0"

    readonly property int spacing: 20
    readonly property int pageMargin: 16
    readonly property int focusRingWidth: 2
    readonly property int contentWidth: 400
    readonly property int titleSize: 30
    readonly property int settingsButtonSize: 30
    readonly property int segmentHeight: 40
    readonly property int rowHeight: 48
    readonly property int valueSize: 16
    readonly property int valueFieldWidth: 200
    readonly property int keyLabelSize: 24
    readonly property int keyRadius: 10
    readonly property int pickerHeight: 216
    readonly property int pickerItemHeight: 32
    readonly property real pickerMagnification: 1.22
    readonly property int drawerHeaderTextSize: 18
    readonly property int drawerGap: 100
    readonly property int drawerMaxWidth: 304
    readonly property int slideDuration: 250
    readonly property int accountPictureHeight: 250
    readonly property int accountTitleSize: 36
    readonly property int messageBarHeight: 48
    readonly property int messageDuration: 4000
    readonly property int toolTipDelay: 600
}
