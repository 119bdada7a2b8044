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
    // An item around the text: a Label would insist on being static text to accessibility.
    Item {
        objectName: "link"
        readonly property alias text: linkLabel.text
        width: linkLabel.implicitWidth
        height: linkLabel.implicitHeight
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: line.activated()

        Label {
            id: linkLabel
            color: Theme.ink
            font.bold: true
            Accessible.ignored: true
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: line.activated() }
    }
}
