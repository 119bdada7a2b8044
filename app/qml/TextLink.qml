import QtQuick
import QtQuick.Controls

// Text that acts as a link while active: a pointing hand over it, and a tap or a screen reader's
// press activates it. Inactive, it is plain text. An item around a label rather than a control:
// a Label insists on being static text to accessibility, whatever role it is given.
Item {
    id: link

    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property bool active: true
    // What a screen reader calls it while active.
    property int activeRole: Accessible.Link

    signal activated()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: active ? activeRole : Accessible.StaticText
    Accessible.name: text
    Accessible.onPressAction: if (active) link.activated()

    Label {
        id: label
        Accessible.ignored: true
    }
    HoverHandler {
        enabled: link.active
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: link.active
        onTapped: link.activated()
    }
}
