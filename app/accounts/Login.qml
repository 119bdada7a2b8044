import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mensurio

// The sign-in screen. Its link leads to the sign-up screen, and "Forgot password?" asks for a
// password-reset e-mail; after signing in, a new converter screen takes its place on the stack.
// An account that signed in but whose profile cannot be shown is offered for deletion here,
// since no drawer could show it.
AccountPage {
    id: login

    // The converter screen that opened this one, which a deletion from here returns to.
    property ConvertPage home

    form: LoginState {
        id: loginState
        services: AccountServices
    }
    picture: "assets/login.png"
    title: "Log In"
    linkLead: "Don't have an account yet? "
    link: "Sign up here!"
    offersPasswordReset: true

    onLinkActivated: login.StackView.view.push(signupPage)
    onPasswordResetRequested: loginState.sendPasswordReset()

    Component { id: signupPage; Signup {} }

    noticeShown: loginState.unusableUid !== ""
    notice: [
        Label {
            objectName: "unusableAccountText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.ink
            text: "The profile of " + loginState.unusableEmail + " cannot be shown, so the "
                  + "account cannot be used here."
        },
        TextLink {
            objectName: "deleteUnusableAccountLink"
            active: login.noticeShown
            activeRole: Accessible.Button
            Layout.alignment: Qt.AlignHCenter
            text: "Delete this account"
            color: Theme.danger
            onActivated: login.StackView.view.push(Qt.resolvedUrl("DeleteAccount.qml"), {
                converter: login.home.converter, home: login.home,
                accountUid: loginState.unusableUid, accountEmail: loginState.unusableEmail })
        }
    ]
}
