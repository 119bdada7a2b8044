import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The least a Qt Quick Controls window in the app's style shows: a title and a button.
Item {
    Material.theme: Material.Light
    Material.accent: "#FFC82D"

    Column {
        anchors.centerIn: parent
        spacing: 20
        Label { text: "Floor"; font.pixelSize: 30; font.bold: true }
        Button { text: "Button" }
    }
}
