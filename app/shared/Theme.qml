pragma Singleton
import QtQuick
import Mensurio

// The colours and sizes of every screen, in one place. When the desktop asks for more contrast,
// every text is drawn at 4.5:1 or more against what is behind it, and every focus cue and
// indicator at 3:1 or more; the accent stays where it is a fill behind dark text.
QtObject {
    readonly property bool highContrast: DesktopContrast.high

    readonly property color accent: "#FFC82D" // qtquickcontrols2.conf gives it to the Material style
    readonly property color ink: "black"
    readonly property color paper: "white"
    // Text on the white of a value row or a segment's edge: the accent, or ink.
    readonly property color textOnPaper: highContrast ? ink : accent
    // Text on an accent fill (the input row, the chosen segment, the drawer's header).
    readonly property color textOnAccent: highContrast ? ink : paper
    // The edges of the rows and the segments.
    readonly property color edge: highContrast ? ink : accent
    // With every value in ink, the row the keypad edits has a heavier edge too.
    readonly property int activeEdgeWidth: highContrast ? 3 : 1
    readonly property color danger: highContrast ? "#B71C1C" : "#E53935"
    readonly property color muted: highContrast ? "#595959" : "#9E9E9E"
    // A field's hint, in high contrast only: otherwise the style's own.
    readonly property color hint: "#595959"
    readonly property color busy: highContrast ? ink : accent
    // How far the wheel's outer units fade: a little only, in high contrast.
    readonly property real wheelFade: highContrast ? 0.4 : 1
    readonly property color keyEdge: highContrast ? "#767676" : "#E0E0E0"
    readonly property color keyDown: "#EEEEEE"
    readonly property color keyShadow: "#33000000"
    readonly property color buttonShadow: "#40000000"
    readonly property color scrollMark: highContrast ? "#767676" : "#BDBDBD"
    readonly property color scrim: "#52000000"
    // Behind the unit picker: the dim of the app's style, drawn by the converter itself.
    readonly property color pickerScrim: "#99303030"
    readonly property color messageBar: "#323232"
    // Dark blue: it stands out on the white and on the accent colour alike.
    readonly property color focusRing: "#1565C0"
    // The ring is drawn round the control, never over it.
    readonly property color focusRingFill: "transparent"
    // A button's fill while it is held down: a shade darker than its own.
    readonly property color accentDown: Qt.darker(accent, 1.1)
    readonly property color dangerDown: Qt.darker(danger, 1.15)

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
    // A screen sliding in over the one below, or out from over it.
    readonly property int pageSlideDuration: 250
    // The unit picker rising from the bottom edge, and going back down a little quicker.
    readonly property int pickerOpenDuration: 200
    readonly property int pickerCloseDuration: 150
    // How long the scroll mark stays after the scrolling stops, and its fading out.
    readonly property int scrollMarkLinger: 450
    readonly property int scrollMarkFade: 200
    // A transient message fading in and out.
    readonly property int messageFade: 150
    readonly property int accountPictureHeight: 250
    readonly property int accountTitleSize: 36
    readonly property int messageBarHeight: 48
    readonly property int messageDuration: 4000
    readonly property int toolTipDelay: 600
}
