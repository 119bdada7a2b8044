import QtQuick
import QtQuick.Controls

// Text that acts as a link while active: a pointing hand over it, and a tap, Space, Return or a
// screen reader's press activates it; Tab reaches it, with a ring. Inactive, it is plain text,
// which Tab reaches only when it is focusable.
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
    property bool focusable: active
    // What a screen reader calls it while active.
    property int activeRole: Accessible.Link
    // What a screen reader says for it: its text, unless told otherwise.
    property string spokenName: text

    signal activated()

    // Every way in (a tap, the keys, a screen reader) does nothing while the text is plain.
    function activate() {
        if (active)
            activated()
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: focusable
    Accessible.role: active ? activeRole : Accessible.StaticText
    // Qt keeps the read-only state of the static text it was made as.
    Accessible.readOnly: !active
    Accessible.name: spokenName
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
        shown: link.activeFocus && link.focusable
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
