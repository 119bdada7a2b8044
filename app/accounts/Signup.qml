import QtQuick
import QtQuick.Controls
import Mensurio

// The sign-up screen, pushed by the sign-in screen's link; its own link goes back there. After
// the account is made, a new converter screen takes its place on the stack.
AccountPage {
    id: signup

    form: SignupState { services: AccountServices }
    picture: "assets/signup.png"
    title: "Welcome"
    linkLead: "Already have an account? "
    link: "Log in here!"

    onLinkActivated: signup.StackView.view.pop()
}
