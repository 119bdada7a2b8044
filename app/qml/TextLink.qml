import QtQuick
import QtQuick.Controls

// Text that acts as a link while active: a pointing hand over it, and a tap, Space, Return or a
// screen reader's press activates it; Tab reaches it, with a ring. Inactive, it is plain text.
// Text cut to its width keeps all of it in a tool tip and in its accessible name. An item around
// a label rather than a control: a Label insists on being static text to accessibility,
// whatever role it is given.
Item {
    id: link

    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias elide: label.elide
    property bool active: true
    // What a screen reader calls it while active.
    property int activeRole: Accessible.Link

    signal activated()

    // Every way in (a tap, the keys, a screen reader) does nothing while the text is plain.
    function activate() {
        if (active)
            activated()
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: active
    Accessible.role: active ? activeRole : Accessible.StaticText
    Accessible.name: text
    Accessible.onPressAction: link.activate()
    Keys.onSpacePressed: link.activate()
    Keys.onReturnPressed: link.activate()
    Keys.onEnterPressed: link.activate()
    ToolTip.visible: label.truncated && hover.hovered
    ToolTip.text: text
    ToolTip.delay: Theme.toolTipDelay

    Label {
        id: label
        width: link.width
        Accessible.ignored: true
    }
    FocusRing {
        shown: link.activeFocus
        innerRadius: 2
    }
    HoverHandler {
        id: hover
        cursorShape: link.active ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: link.active
        onTapped: link.activate()
    }
}
