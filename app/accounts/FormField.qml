import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A labelled text field with its hint and, below it, the message of its check when it failed.
// A password field masks its text while passwordHidden is set and has an eye button to flip it.
ColumnLayout {
    id: formField

    property alias label: labelText.text
    property alias hint: input.placeholderText
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property string message
    // What a screen reader reads with the field besides the message, such as a warning.
    property string description
    property bool isPassword: false
    property bool passwordHidden: true

    signal edited(string text)
    signal eyeToggled()
    signal accepted()

    // Gives the field the keys.
    function focusInput() { input.forceActiveFocus() }

    spacing: 4

    Label {
        id: labelText
        color: Theme.ink
        font.pixelSize: 14
    }
    TextField {
        id: input
        objectName: "input"
        Layout.fillWidth: true
        echoMode: formField.isPassword && formField.passwordHidden ? TextInput.Password
                                                                   : TextInput.Normal
        rightPadding: formField.isPassword ? eyeButton.width + 8 : leftPadding
        selectByMouse: true
        placeholderTextColor: Theme.highContrast ? Theme.hint : Material.hintTextColor
        // Its name, also while it masks its text, when Qt Quick hides the name it was given.
        property string fieldName: formField.label
        Accessible.name: fieldName
        // A screen reader reads the check's message with the field, as the eye reads it below.
        property string fieldDescription: [formField.message, formField.description]
            .filter(words => words !== "").join(" ")
        Accessible.description: fieldDescription
        onTextEdited: formField.edited(text)
        onAccepted: formField.accepted()

        ToolButton {
            id: eyeButton
            objectName: "eyeButton"
            visible: formField.isPassword
            Accessible.ignored: !visible
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // Tab reaches it, Space and a screen reader's Press flip it; a click leaves the focus in
            // the field.
            focusPolicy: Qt.TabFocus
            Accessible.onPressAction: eyeButton.clicked()
            icon.source: formField.passwordHidden ? "assets/eye-off.png" : "assets/eye.png"
            icon.width: 20
            icon.height: 20
            icon.color: formField.passwordHidden ? Theme.muted : Theme.ink
            Accessible.name: formField.passwordHidden ? "Show password" : "Hide password"
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            ToolTip.delay: Theme.toolTipDelay
            onClicked: formField.eyeToggled()

            FocusRing {
                shown: eyeButton.visualFocus
                innerRadius: width / 2
            }
        }
    }
    Label {
        objectName: "message"
        Layout.fillWidth: true
        visible: text !== ""
        text: formField.message
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
