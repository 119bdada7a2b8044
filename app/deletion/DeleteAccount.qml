import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mensurio

// Asks before the account is deleted: says what goes with it, takes the password and offers
// "Delete account" and "Cancel", on the frame of every form screen. Once the account is gone,
// the converter below comes back signed out and says so. It also finishes a deletion that the
// app could not finish when it last stopped.
FormPage {
    id: page

    required property ConvertPageModel converter
    // An account chosen in place of the signed-in one (an unusable one, from the sign-in
    // screen), and the converter screen to go back to once it is gone; by default the one
    // below.
    property string accountUid
    property string accountEmail
    property Item home

    form: DeleteAccountState { id: deletion; services: AccountServices }
    Accessible.name: "Delete account"
    Component.onCompleted: if (accountUid !== "") deletion.chooseAccount(accountUid, accountEmail)

    // Cancel, Escape and the back key alike.
    function back() {
        deletion.cancel()
        StackView.view.pop()
    }

    // The password field takes the keys, so that typing starts at once, unless the screen had its
    // keys or its deletion before it had slid in.
    StackView.onActivated: if (!deletion.busy && !controlHasTheKeys()) passwordField.focusInput()

    Connections {
        target: deletion
        // Back to the password, once it shows again or when it is missing.
        function onValidated() {
            if (deletion.passwordMessage !== "")
                passwordField.focusInput()
        }
        function onBusyChanged() {
            if (!deletion.busy)
                passwordField.focusInput()
        }
        function onDeleted(message) {
            page.converter.showAccountDeleted(message)
            if (!page.onTop)
                return
            if (page.home)
                page.StackView.view.pop(page.home)
            else
                page.back()
        }
    }

    Label {
        text: "Delete account"
        Layout.alignment: Qt.AlignHCenter
        color: Theme.ink
        font.pixelSize: Theme.accountTitleSize
        font.weight: Font.Black
    }
    Label {
        id: explanation
        objectName: "explanation"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Theme.ink
        text: deletion.finishing
              ? "Mensurio stopped before it had finished deleting the account "
                + deletion.email + ". Enter its password to finish: the account, the profile "
                + "kept with it online and the copies of both on this device go for good. "
                + "Cancel stops the deletion: this device forgets the account, and logging in "
                + "to it brings it back, if it is still there."
              : "This deletes " + (deletion.email !== "" ? "the account " + deletion.email
                                                          : "your account")
                + " for good: the account itself, the profile kept with it online, and "
                + "the copies of both on this device. Enter its password to go on."
    }
    FormField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        label: "Password"
        hint: "Enter your password"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        isPassword: true
        passwordHidden: deletion.passwordHidden
        text: deletion.password
        message: deletion.passwordMessage
        // Read with the field, which has the keys when the screen opens.
        description: explanation.text
        onEdited: (text) => deletion.password = text
        onEyeToggled: deletion.togglePasswordHidden()
        onAccepted: deletion.deleteAccount()
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        // Buttons that Tab reaches, with a ring, and that Space and Return press.
        PressableButton {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // the two share the row equally
            text: "Cancel"
            focusRingRadius: 2
            background: Rectangle {
                implicitHeight: 36
                radius: 2
                border.color: Theme.muted
            }
            contentItem: Text {
                text: "Cancel"
                color: Theme.ink
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: page.back()
        }
        PressableButton {
            id: deleteButton
            objectName: "deleteButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // the two share the row equally
            text: "Delete account"
            focusRingRadius: 2
            background: Rectangle {
                implicitHeight: 36
                radius: 2
                color: deleteButton.down ? Theme.dangerDown : Theme.danger
            }
            contentItem: Text {
                text: "Delete account"
                color: Theme.paper
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: deletion.deleteAccount()
        }
    }
}
