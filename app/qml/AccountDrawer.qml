import QtQuick
import QtQuick.Controls
import Mensurio

// The side drawer: a header in the accent colour with the signed-in address or
// "Login / Signup", then a gap.
Drawer {
    id: drawer

    required property ConvertPageModel converter

    edge: Qt.LeftEdge

    Column {
        anchors.left: parent.left
        anchors.right: parent.right

        Rectangle {
            width: parent.width
            height: 160
            color: Theme.accent

            Label {
                objectName: "accountHeader"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 16
                text: drawer.converter.isLogin ? drawer.converter.userEmail : "Login / Signup"
                color: Theme.paper
                font.pixelSize: Theme.drawerHeaderTextSize
                Accessible.role: drawer.converter.isLogin ? Accessible.StaticText : Accessible.Button
                Accessible.name: text
            }
        }
        Item { width: 1; height: Theme.drawerGap }

        Button {
            objectName: "signOutButton"
            visible: drawer.converter.isLogin
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sign Out"
            focusPolicy: Qt.NoFocus
            background: Rectangle { color: Theme.danger; radius: 30 }
            contentItem: Text {
                text: "Sign Out"
                color: Theme.paper
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: drawer.converter.signOut()
        }
    }
}
