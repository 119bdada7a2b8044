import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mensurio

// The layout that the sign-in and sign-up screens share: picture, title, the two fields,
// Submit and a link line, on the frame of every form screen.
FormPage {
    id: page

    property alias picture: pictureImage.source
    property alias linkLead: linkLine.lead
    property alias link: linkLine.link
    // A "Forgot password?" link under the password field.
    property bool offersPasswordReset: false
    // Items between the title and the fields, such as what a failed action offers: in sight at
    // once, not below the form; shown while noticeShown is set.
    property alias notice: noticeColumn.data
    property bool noticeShown: false

    // The form, as the account form that it is on these screens.
    readonly property AccountForm account: form as AccountForm

    signal linkActivated()
    signal passwordResetRequested()

    // Typing starts at once, in the first field: keys go to the shown screen, not to the one it
    // covers; unless the screen had its keys or its action before it had slid in.
    StackView.onActivated: if (!account.busy && !controlHasTheKeys()) emailField.focusInput()

    // The keys go to the first field whose check failed, and come back to the form when it shows
    // again after the busy phase: never to a field that is hidden.
    function focusFirstInvalidField() {
        if (account.emailMessage !== "")
            emailField.focusInput()
        else if (account.passwordMessage !== "")
            passwordField.focusInput()
    }

    Connections {
        target: page.account
        function onValidated() { page.focusFirstInvalidField() }
        function onBusyChanged() {
            if (!page.account.busy && page.onTop)
                emailField.focusInput()
        }
        // A new converter screen takes this screen's place, unless it is no longer on top. By
        // its address: a component declared in this screen would go with this screen, and the
        // new converter screen, made in its context, would break with it.
        function onFinished(userEmail) {
            if (page.onTop)
                page.StackView.view.replace(page, Qt.resolvedUrl("ConvertPage.qml"),
                                            { signedInEmail: userEmail })
        }
    }

    Image {
        id: pictureImage
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: Theme.accountPictureHeight
        Layout.preferredWidth: Theme.accountPictureHeight
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 2 * Theme.accountPictureHeight
        asynchronous: true
    }
    Label {
        text: page.title
        Layout.alignment: Qt.AlignHCenter
        color: Theme.ink
        font.pixelSize: Theme.accountTitleSize
        font.weight: Font.Black
    }
    ColumnLayout {
        id: noticeColumn
        Layout.fillWidth: true
        visible: page.noticeShown
        spacing: 8
    }
    FormField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
        label: "Email"
        hint: "Enter your email address"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: page.account.email
        message: page.account.emailMessage
        onEdited: (text) => page.account.email = text
        onAccepted: page.account.submit()
    }
    FormField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        label: "Password"
        hint: "Enter your password"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        isPassword: true
        passwordHidden: page.account.passwordHidden
        text: page.account.password
        message: page.account.passwordMessage
        onEdited: (text) => page.account.password = text
        onEyeToggled: page.account.togglePasswordHidden()
        onAccepted: page.account.submit()
    }
    TextLink {
        objectName: "passwordResetLink"
        visible: page.offersPasswordReset
        Layout.alignment: Qt.AlignRight
        text: "Forgot password?"
        color: Theme.ink
        font.underline: true
        onActivated: page.passwordResetRequested()
    }
    Button {
        id: submitButton
        objectName: "submitButton"
        Layout.fillWidth: true
        text: "Submit"
        font.capitalization: Font.MixedCase
        Material.foreground: Theme.ink // white on the accent colour is hard to read
        // Without a name, Qt 6.4 leaves this button out of the tree, and without the handler a
        // screen reader's Press does nothing, as with every button here.
        Accessible.name: text
        Accessible.onPressAction: submitButton.clicked()
        // Return and Enter submit a form from its button too, as on every desktop.
        Keys.onReturnPressed: submitButton.clicked()
        Keys.onEnterPressed: submitButton.clicked()
        onClicked: page.account.submit()
        FocusRing {
            shown: submitButton.visualFocus
            innerRadius: 2
        }
        // The accent colour raised by a drawn shadow: Material's own raised background is
        // a shader effect, which the software scene graph does not draw.
        background: Item {
            implicitHeight: 36
            Rectangle { // the shadow
                anchors.fill: parent
                anchors.topMargin: 2
                radius: 2
                color: Theme.buttonShadow
            }
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 1
                radius: 2
                color: submitButton.down ? Theme.accentDown : Theme.accent
            }
        }
    }
    LinkLine {
        id: linkLine
        Layout.alignment: Qt.AlignHCenter
        onActivated: page.linkActivated()
    }
}
