import QtQuick
import QtQuick.Templates as T

// A thin bar at the edge of a scrolling view that shows where the view is while it moves, and
// fades out after. It is only a picture: assistive tools do not see it.
T.ScrollIndicator {
    id: indicator

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 2
    Accessible.ignored: true

    contentItem: Rectangle {
        implicitWidth: 2
        implicitHeight: 2
        color: Theme.scrollMark
        visible: indicator.size < 1.0
        opacity: 0.0

        states: State {
            name: "active"
            when: indicator.active
            PropertyChanges { indicator.contentItem.opacity: 0.75 }
        }
        // Shown at once; gone a moment after the view stops.
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: indicator.contentItem; property: "opacity"; duration: 200; to: 0.0 }
            }
        }
    }
}
