import QtQuick
import QtQuick.Controls
import Mensurio

// The sign-in screen. Its link leads to the sign-up screen, and "Forgot password?" asks for a
// password-reset e-mail; after signing in, a new converter screen takes its place on the stack.
AccountPage {
    id: login

    form: LoginState { id: loginState }
    picture: "assets/login.png"
    title: "Log In"
    linkLead: "Don't have an account yet? "
    link: "Sign up here!"
    offersPasswordReset: true

    onLinkActivated: login.StackView.view.push(signupPage)
    onPasswordResetRequested: loginState.sendPasswordReset()

    Component { id: signupPage; Signup {} }
}
