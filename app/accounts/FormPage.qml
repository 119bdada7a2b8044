import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mensurio

// What the screens with a form share: their items in one column, centred, that scrolls in a
// window lower than it; only a busy indicator while the form's action runs; the form's transient
// messages at the bottom; and Escape, the system's back keys (Alt+Left on Linux and Windows) or
// the mouse's back button to the screen below, as a system back button would (the screens have
// no control of their own for it), but not while busy.
Page {
    id: page

    required property PasswordForm form
    // The items of the column.
    default property alias content: column.data

    function back() { StackView.view.pop() }
    // Whether this screen is the top one, shown or still sliding in: an action that ends while
    // it slides in (a quick service, a form filled at once) goes on from it all the same.
    readonly property bool onTop: StackView.view !== null && StackView.view.currentItem === page

    // Whether one of this screen's controls has the keys already, given them while the screen
    // was still sliding in: then it does not take them back to its first field.
    function controlHasTheKeys() {
        const focused = Window.activeFocusItem
        for (let item = focused; item; item = item.parent) {
            if (item === page)
                return focused !== page
        }
        return false
    }

    background: Rectangle { color: Theme.paper }

    readonly property bool canGoBack: StackView.status === StackView.Active && !form.busy
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: page.canGoBack
        onActivated: page.back()
    }
    // The mouse's back button, anywhere on the screen.
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: page.canGoBack
        onTapped: page.back()
    }
    Connections {
        target: page.form
        function onTransientMessage(text) { messages.show(text) }
    }

    // Tab scrolls a window lower than the screen to the control it reaches.
    FocusInView { flickable: scroller }

    BusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        anchors.centerIn: parent
        running: page.form.busy
        visible: running
        Material.accent: Theme.busy
        Accessible.name: page.form.busyLabel
        // The form goes while the action runs: the keys come here, once shown, and the wait is
        // said. When it ends, the words that follow say how it went.
        onVisibleChanged: {
            if (visible) {
                forceActiveFocus()
                announcement.say(page.form.busyLabel)
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "form"
        anchors.fill: parent
        visible: !page.form.busy
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.spacing)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator { Accessible.ignored: true }

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: Math.min(scroller.width - 2 * 24, Theme.contentWidth)
            spacing: 16
        }
    }

    TransientMessage {
        id: messages
        objectName: "transientMessage"
    }
    Announcement { id: announcement }
}
