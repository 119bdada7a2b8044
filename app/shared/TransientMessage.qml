import QtQuick

// The screen's own place for short messages, at its bottom: a dark bar that shows one message
// for a few seconds. A new message takes the place of the one shown.
//
// To assistive tools the bar is a notification named by its message, which screen readers speak
// as it shows; a new message shows it afresh, so that it is spoken too.
Rectangle {
    id: bar

    function show(message) {
        visible = false
        label.text = message
        state = "shown"
        visible = true
        hideTimer.restart()
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: Math.max(Theme.messageBarHeight, label.implicitHeight + 2 * 14)
    color: Theme.messageBar
    opacity: 0
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: label.text

    Text {
        id: label
        objectName: "transientMessageText"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Theme.paper
        font.pixelSize: 14
        Accessible.ignored: true // the bar speaks for it
    }

    Timer {
        id: hideTimer
        interval: Theme.messageDuration
        onTriggered: bar.state = ""
    }

    states: State {
        name: "shown"
        PropertyChanges { target: bar; opacity: 1 }
    }
    transitions: [
        Transition {
            to: "shown"
            NumberAnimation { property: "opacity"; duration: Theme.messageFade }
        },
        Transition {
            SequentialAnimation {
                NumberAnimation { property: "opacity"; duration: Theme.messageFade }
                PropertyAction { target: bar; property: "visible"; value: false }
            }
        }
    ]
}
