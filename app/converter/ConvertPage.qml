import QtQuick
import Mensurio.Templates as T
import Mensurio

// The home screen: title row, category switch, the four value rows and the keypad, and a drawer
// from the left for the account.
T.Page {
    id: page

    readonly property ConvertPageModel converter: ConvertPageModel {
        window: page.Window.window
        services: AccountServices
    }
    // The address that the sign-in or sign-up which put this screen in place has just read or
    // written; empty for the first converter screen.
    property string signedInEmail

    Component.onCompleted: if (signedInEmail !== "") converter.showSignedIn(signedInEmail)

    background: Rectangle { color: Theme.paper }
    Accessible.name: "Converter"

    // Ctrl+C copies the value whose field has the keys, or else the one the keypad edits. A field
    // with text selected takes Ctrl+C first and copies the selection.
    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: page.T.StackView.status === T.StackView.Active
        onActivated: page.converter.copyValue(
            [row0, row1, row2, row3].findIndex(row => row.valueField.activeFocus))
    }

    // Tab scrolls a window lower than the screen to the control it reaches.
    FocusInView { flickable: scroller }

    // Takes the focus from the fields when none of them should have it.
    Item { id: focusParking; objectName: "focusParking" }

    // Assistive tools reach none of the converter's controls while the drawer or a unit picker
    // covers them.
    AccessibleCover {
        anchors.fill: parent
        covered: (drawerLoader.item && drawerLoader.item.opened) || row0.pickerOpen
                 || row1.pickerOpen || row2.pickerOpen || row3.pickerOpen
        Accessible.role: Accessible.Grouping

        // A window lower than the content scrolls it rather than cutting it.
        Flickable {
            id: scroller
            objectName: "scroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, content.implicitHeight + 2 * Theme.pageMargin)
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                objectName: "content"
                anchors.centerIn: parent
                width: Math.min(page.width - 2 * Theme.pageMargin, Theme.contentWidth)
                spacing: Theme.spacing

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, settingsButton.implicitHeight)

                    Text {
                        id: title
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Mensurio"
                        font.pixelSize: Theme.titleSize
                        font.bold: true
                        color: Theme.ink
                    }
                    PressableButton {
                        id: settingsButton
                        objectName: "settingsButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: Theme.settingsButtonSize
                        implicitHeight: Theme.settingsButtonSize
                        padding: 4
                        text: "Settings"
                        toolTip: text
                        focusRingRadius: width / 2
                        contentItem: Image {
                            source: "assets/setting.png"
                            sourceSize.width: 2 * Theme.settingsButtonSize
                            fillMode: Image.PreserveAspectFit
                        }
                        onClicked: {
                            if (!drawerLoader.item)
                                drawerLoader.setSource("AccountDrawer.qml", {
                                    objectName: "drawer", converter: page.converter })
                            drawerLoader.item.open()
                        }
                    }
                }

                CategorySwitch {
                    width: parent.width
                    category: page.converter.category
                    onChosen: (category) => {
                        // The field that had the focus lets it go: its row now shows the other
                        // category. A segment that has the keyboard's focus keeps it.
                        if (page.converter.focusedRow >= 0)
                            focusParking.forceActiveFocus()
                        page.converter.category = category
                    }
                }

                InputRow { id: row0; converter: page.converter; width: parent.width }
                OutputRow1 { id: row1; converter: page.converter; width: parent.width }
                OutputRow2 { id: row2; converter: page.converter; width: parent.width }
                OutputRow3 { id: row3; converter: page.converter; width: parent.width }

                CustomNumpad {
                    anchors.horizontalCenter: parent.horizontalCenter
                    windowWidth: page.width
                    onKeyTapped: (label) => page.converter.keyTapped(label)
                }
            }
        }
        // Made when the window is first too short for the screen, by its address, as the panels
        // below: a window that shows it all never compiles it. Asked once the layout has settled,
        // since the screen passes through other heights while it is being made and sized.
        Loader {
            id: scrollMark
            readonly property bool needed: scroller.interactive
            onNeededChanged: Qt.callLater(showWhenNeeded)
            Component.onCompleted: Qt.callLater(showWhenNeeded)
            function showWhenNeeded() {
                if (needed && !item)
                    setSource("ScrollMark.qml", { objectName: "scrollMark", flickable: scroller })
            }
        }
    }

    // Made on first use, by its address: its type is compiled when the drawer first opens, not
    // before the first frame.
    Loader {
        id: drawerLoader
        anchors.fill: parent
    }
    Connections {
        target: drawerLoader.item
        // By their address as well: the screens are loaded when first asked for.
        function onLoginRequested() { page.showLogin() }
        function onDeleteAccountRequested() { page.showDeleteAccount() }
    }

    function showLogin() { showScreen(Qt.resolvedUrl("Login.qml"), { home: page }) }
    function showDeleteAccount() {
        showScreen(Qt.resolvedUrl("DeleteAccount.qml"), { converter: converter })
    }
    // The control that opened a screen gets the keys back when the screen goes.
    readonly property FocusMemory focusBeforeScreen: FocusMemory {}
    function showScreen(url, properties) {
        focusBeforeScreen.keep(Window.activeFocusItem)
        T.StackView.view.push(url, properties)
    }

    // Made for the first message: a bar along the bottom, as tall as its text needs.
    Loader {
        id: messages
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        function show(text) {
            if (!item)
                setSource("TransientMessage.qml", { objectName: "transientMessage" })
            item.show(text)
        }
    }
    // Outside the cover, which hides what is under it while a panel is open.
    Announcement {
        id: announcement
        objectName: "announcement"
    }
    Connections {
        target: page.converter
        // Such as after the account was deleted: the drawer closes so that it can be read.
        function onTransientMessage(text) {
            if (drawerLoader.item)
                drawerLoader.item.close()
            messages.show(text)
        }
        function onAnnouncement(text) { announcement.say(text) }
        // Asked of the screen on top only: one deletion screen is enough.
        function onDeletionNeedsPassword() {
            if (page.T.StackView.status === T.StackView.Active) {
                if (drawerLoader.item)
                    drawerLoader.item.close()
                page.showDeleteAccount()
            }
        }
    }

    // A screen pushed over the converter (the deletion that goes on after a restart does so at
    // any moment) is not left under an open picker, which would give the keys back here.
    T.StackView.onDeactivating: [row0, row1, row2, row3].forEach(row => row.closePicker())

    // Back from a screen above: the drawer, when it was left open, takes the keys again, and the
    // control that opened the screen has them, when it is still there.
    T.StackView.onActivated: {
        if (drawerLoader.item && drawerLoader.item.opened)
            drawerLoader.item.open()
        focusBeforeScreen.giveBack()
    }
}
