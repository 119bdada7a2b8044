import QtQuick
import Mensurio

// The side drawer: a panel from the left over a dimmed screen, with a header in the accent
// colour that shows the signed-in address or "Login / Signup", a gap, and "Sign Out" and
// "Delete account" while signed in. It is part of the converter screen, so a screen pushed over
// the converter covers it, and it is still open when that screen goes.
Item {
    id: drawer

    required property ConvertPageModel converter
    property bool opened: false
    // The item that had the focus before the drawer took it; it gets it back on close.
    readonly property FocusMemory focusBefore: FocusMemory {}

    // What Tab reaches in the open drawer: the entries it shows, in turn, from the first, which
    // takes the keys when the drawer opens (so a screen reader reads the signed-in address
    // first). Tab never leaves the drawer.
    readonly property var entries: converter.isLogin ? [address, signOutButton, deleteLink]
                                                     : [loginLink]

    function focusNextEntry(step) {
        const next = (entries.indexOf(Window.activeFocusItem) + step + entries.length)
                     % entries.length
        entries[next].forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    signal loginRequested()
    signal deleteAccountRequested()

    // Also gives the keys back to an open drawer: to its first entry, with its ring.
    function open() {
        if (!opened)
            focusBefore.keep(Window.activeFocusItem)
        opened = true
        entries[0].forceActiveFocus(Qt.TabFocusReason)
    }
    function close() {
        opened = false
        focusBefore.giveBack()
    }

    visible: opened || panel.x > -panel.width

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        color: Theme.scrim
        opacity: drawer.opened ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.slideDuration } }

        // Nothing under the drawer takes clicks or the wheel while it is open.
        MouseArea {
            anchors.fill: parent
            enabled: drawer.opened
            onClicked: drawer.close()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: "drawerPanel"
        width: Math.min(drawer.width * 0.75, Theme.drawerMaxWidth)
        height: drawer.height
        x: drawer.opened ? 0 : -width
        // As it slides away it takes no more clicks: they are for the converter it uncovers.
        enabled: drawer.opened
        color: Theme.paper
        Behavior on x { NumberAnimation { duration: Theme.slideDuration; easing.type: Easing.OutCubic } }
        Keys.onEscapePressed: drawer.close()
        Keys.onTabPressed: drawer.focusNextEntry(1)
        Keys.onBacktabPressed: drawer.focusNextEntry(-1)
        Accessible.role: Accessible.Pane
        Accessible.name: "Account"

        // Clicks on the panel stay on it: they do not reach the dimmed screen, which closes it.
        MouseArea {
            anchors.fill: parent
            onWheel: (wheel) => wheel.accepted = true
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right

            Rectangle {
                width: parent.width
                height: 160
                color: Theme.accent

                // A link to the sign-in screen while signed out; the address, as plain text that
                // Tab reaches, while signed in. Two objects, so that each keeps its role.
                TextLink {
                    id: loginLink
                    objectName: "accountHeader"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    visible: !drawer.converter.isLogin
                    activeRole: Accessible.Button
                    text: "Login / Signup"
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.drawerHeaderTextSize
                    Keys.onTabPressed: drawer.focusNextEntry(1)
                    Keys.onBacktabPressed: drawer.focusNextEntry(-1)
                    onActivated: drawer.loginRequested()
                }
                TextLink {
                    id: address
                    objectName: "accountAddress"
                    anchors.fill: loginLink
                    visible: drawer.converter.isLogin
                    active: false
                    focusable: true // while it shows: Tab passes hidden items by
                    text: drawer.converter.userEmail
                    spokenName: "Signed in as " + text
                    elide: Text.ElideRight
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.drawerHeaderTextSize
                    Keys.onTabPressed: drawer.focusNextEntry(1)
                    Keys.onBacktabPressed: drawer.focusNextEntry(-1)
                }
            }
            Item { width: 1; height: Theme.drawerGap }

            PressableButton {
                id: signOutButton
                objectName: "signOutButton"
                visible: drawer.converter.isLogin
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Sign Out"
                // A pill just round its text, a little below the gap.
                topInset: 6
                bottomInset: 6
                padding: 12
                leftPadding: 8
                rightPadding: 8
                focusRingRadius: height / 2
                Keys.onTabPressed: drawer.focusNextEntry(1)
                Keys.onBacktabPressed: drawer.focusNextEntry(-1)
                background: Rectangle { color: Theme.danger; radius: height / 2 }
                contentItem: Text {
                    text: "Sign Out"
                    color: Theme.paper
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                // The button goes: the keys go to the entry that takes its place.
                onClicked: {
                    drawer.converter.signOut()
                    drawer.entries[0].forceActiveFocus(Qt.TabFocusReason)
                }
            }
            Item { width: 1; height: 16 }
            // Quieter than Sign Out: it leads to a screen that asks first.
            TextLink {
                id: deleteLink
                objectName: "deleteAccountLink"
                visible: drawer.converter.isLogin
                anchors.horizontalCenter: parent.horizontalCenter
                active: visible
                activeRole: Accessible.Button
                text: "Delete account"
                color: Theme.danger
                font.pixelSize: 14
                Keys.onTabPressed: drawer.focusNextEntry(1)
                Keys.onBacktabPressed: drawer.focusNextEntry(-1)
                onActivated: drawer.deleteAccountRequested()
            }
        }
    }
}
