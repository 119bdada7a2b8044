import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The root of the app: its theme and the navigation stack, with the converter at the bottom.
Item {
    id: app

    Material.theme: Material.Light
    Material.accent: Theme.accent
    Material.primary: Theme.accent

    // Ctrl+Q (Cmd+Q on macOS) closes the window as its close button does, which ends the app.
    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: app.Window.window.close()
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: ConvertPage {}

        // Pages slide in from the right and leave to the right.
        pushEnter: Transition {
            XAnimator { from: navigator.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            XAnimator { from: 0; to: -navigator.width / 3; duration: 250; easing.type: Easing.OutCubic }
        }
        popEnter: Transition {
            XAnimator { from: -navigator.width / 3; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        popExit: Transition {
            XAnimator { from: 0; to: navigator.width; duration: 250; easing.type: Easing.OutCubic }
        }
        // A screen that takes another's place comes in from the right as well.
        replaceEnter: pushEnter
        replaceExit: pushExit
    }
}
