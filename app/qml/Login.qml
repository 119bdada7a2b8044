import QtQuick
import QtQuick.Controls
import Mensurio

// The sign-in screen. Its link leads to the sign-up screen; after signing in, a new converter
// screen takes its place on the stack.
AccountPage {
    id: login

    form: LoginState {}
    picture: "assets/login.png"
    title: "Log In"
    linkLead: "Don't have an account yet? "
    link: "Sign up here!"

    onLinkActivated: login.StackView.view.push(signupPage)

    Component { id: signupPage; Signup {} }
}
