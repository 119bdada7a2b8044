import QtQuick
import QtQuick.Controls

// A line of text that ends in a bold link, such as "Don't have an account yet? Sign up here!".
Row {
    id: line

    property alias lead: leadLabel.text
    property alias link: linkText.text

    signal activated()

    Label {
        id: leadLabel
        color: Theme.ink
    }
    TextLink {
        id: linkText
        objectName: "link"
        color: Theme.ink
        font.bold: true
        onActivated: line.activated()
    }
}
