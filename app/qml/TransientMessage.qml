import QtQuick
import QtQuick.Templates as T

// The screen's own place for short messages, at its bottom: a dark bar that shows one message
// for a few seconds. A new message takes the place of the one shown.
Rectangle {
    id: bar

    function show(message) {
        label.text = message
        state = "shown"
        hideTimer.restart()
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: Math.max(Theme.messageBarHeight, label.implicitHeight + 2 * 14)
    color: Theme.messageBar
    opacity: 0
    visible: opacity > 0

    T.Label {
        id: label
        objectName: "transientMessageText"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Theme.paper
        font.pixelSize: 14
        Accessible.role: Accessible.AlertMessage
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
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 150 }
    }
}
