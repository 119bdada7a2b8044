import QtQuick
import Mensurio

// Says a short text to screen readers without moving the focus and without drawing anything: a
// notification named by the text, shown afresh for each one, which they speak as it shows.
Item {
    id: announcement

    property string text

    function say(words) {
        visible = false
        text = words
        visible = true
        PlatformAnnouncement.post(words)
        hideTimer.restart()
    }

    width: 1
    height: 1
    visible: false
    // Hidden with its screen, it stays hidden: a screen that comes back does not say again what
    // it said before it was covered.
    onVisibleChanged: if (!visible) announcement.visible = false
    Accessible.role: Accessible.Notification
    Accessible.name: text

    Timer {
        id: hideTimer
        interval: Theme.messageDuration
        onTriggered: announcement.visible = false
    }
}
