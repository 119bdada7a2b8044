import QtQuick
import Mensurio.Templates as T

// The root of the app: the navigation stack, with the converter at the bottom. The converter
// screen gives all its colours and shapes itself, so it is built on the controls' templates
// (their behaviour, focus and accessibility, with no style to load before the first frame); the
// screens it leads to take the app's style (Material, with the colours of qtquickcontrols2.conf)
// when they are first shown.
Item {
    id: app

    // Ctrl+Q (Cmd+Q on macOS) closes the window as its close button does, which ends the app.
    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: app.Window.window.close()
    }

    // The ring round the control that Tab brought the keys to, for the controls that give its
    // corner radius (focusRingRadius): one for the window, which goes to that control, rather
    // than one in every button, of which only one is ever shown.
    FocusRing {
        readonly property Item target: app.Window.activeFocusItem
        readonly property bool wanted: target !== null && target.visualFocus === true
                                       && target.focusRingRadius !== undefined

        // Round the control's background where it has one (a button may be inset in it).
        parent: wanted ? (target.background ? target.background : target) : app
        shown: wanted
        innerRadius: wanted ? target.focusRingRadius : 0
    }

    T.StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: ConvertPage {}

        // Pages slide in from the right and leave to the right.
        pushEnter: Transition {
            XAnimator { from: navigator.width; to: 0; duration: Theme.pageSlideDuration; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            XAnimator { from: 0; to: -navigator.width / 3; duration: Theme.pageSlideDuration; easing.type: Easing.OutCubic }
        }
        popEnter: Transition {
            XAnimator { from: -navigator.width / 3; to: 0; duration: Theme.pageSlideDuration; easing.type: Easing.OutCubic }
        }
        popExit: Transition {
            XAnimator { from: 0; to: navigator.width; duration: Theme.pageSlideDuration; easing.type: Easing.OutCubic }
        }
        // A screen that takes another's place comes in from the right as well.
        replaceEnter: pushEnter
        replaceExit: pushExit
    }
}
