import QtQuick
import Mensurio

// A thin bar at the right edge of a scrolling view that shows where the view is while it moves,
// and fades out after; none while the whole content shows. It is only a picture, which assistive
// tools do not see.
Rectangle {
    id: mark

    required property Flickable flickable
    readonly property real inset: 2
    readonly property real track: flickable.height - 2 * inset

    x: flickable.x + flickable.width - width - inset
    y: flickable.y + inset + flickable.visibleArea.yPosition * track
    width: 2
    height: flickable.visibleArea.heightRatio * track
    visible: flickable.visibleArea.heightRatio < 1.0
    color: Theme.scrollMark
    opacity: 0.0

    states: State {
        name: "active"
        when: mark.flickable.movingVertically
        PropertyChanges { mark.opacity: 0.75 }
    }
    // Shown at once; gone a moment after the view stops.
    transitions: Transition {
        from: "active"
        SequentialAnimation {
            PauseAnimation { duration: Theme.scrollMarkLinger }
            NumberAnimation { target: mark; property: "opacity"; duration: Theme.scrollMarkFade; to: 0.0 }
        }
    }
}
