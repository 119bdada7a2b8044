import QtQuick
import QtQuick.Controls

// A line of text that ends in a bold link, such as "Don't have an account yet? Sign up here!".
Row {
    id: line

    property alias lead: leadLabel.text
    property alias link: linkLabel.text

    signal activated()

    Label {
        id: leadLabel
        color: Theme.ink
    }
    Label {
        id: linkLabel
        objectName: "link"
        color: Theme.ink
        font.bold: true
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: line.activated()

        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler {
            onTapped: line.activated()
        }
    }
}
