import QtQuick
import QtQuick.Controls
import QtTest
import Mensurio

// The sign-in and sign-up screens on the app's navigation stack, reached the way a user reaches
// them. Their services are stopped (see setup.h), so an account action fails at once.
TestCase {
    id: testCase
    name: "AccountScreens"
    width: 420
    height: 780
    visible: true
    when: windowShown

    Component {
        id: stackComponent
        StackView {
            width: testCase.width
            height: testCase.height
            initialItem: ConvertPage {}
        }
    }

    property StackView stack

    function init() {
        stack = createTemporaryObject(stackComponent, testCase)
        waitForRendering(stack)
    }

    function screen() { return stack.currentItem }
    function field(name) { return findChild(findChild(screen(), name), "input") }
    function messageUnder(name) { return findChild(findChild(screen(), name), "message") }
    function transientText() { return findChild(screen(), "transientMessageText").text }
    function settle() { tryVerify(() => !stack.busy) }

    function openLogin() {
        mouseClick(findChild(screen(), "settingsButton"))
        const drawer = findChild(screen(), "drawer")
        tryVerify(() => findChild(drawer, "drawerPanel").x === 0)
        mouseClick(findChild(drawer, "accountHeader"))
        settle()
        compare(screen().title, "Log In")
    }
    function openSignup() {
        openLogin()
        mouseClick(findChild(screen(), "link"))
        settle()
        compare(screen().title, "Welcome")
    }
    function open(title) { title === "Log In" ? openLogin() : openSignup() }
    function type(name, text) {
        mouseClick(field(name))
        for (const character of text)
            keyClick(character)
    }

    function test_loginSignupCoversTheConverterWithItsDrawerStillOpen() {
        openLogin()
        compare(stack.depth, 2)
        const converter = stack.get(0)
        verify(!converter.visible)
        verify(findChild(converter, "drawer").opened)
        compare(findChild(screen(), "link").text, "Sign up here!")

        keyClick(Qt.Key_Escape) // back, as a system back button would
        settle()
        compare(stack.depth, 1)
        verify(findChild(screen(), "drawer").opened)
    }

    function test_theLinksGoToSignUpAndBackToTheSignInAsItWasLeft() {
        openLogin()
        field("emailField").text = "ada@example.com"
        field("emailField").textEdited()
        mouseClick(findChild(screen(), "link"))
        settle()
        compare(stack.depth, 3)
        compare(screen().title, "Welcome")
        compare(findChild(screen(), "link").text, "Log in here!")
        compare(field("emailField").text, "")

        mouseClick(findChild(screen(), "link"))
        settle()
        compare(stack.depth, 2)
        compare(screen().title, "Log In")
        compare(field("emailField").text, "ada@example.com")
        compare(screen().form.email, "ada@example.com")
    }

    function test_submitChecksTheFields_data() {
        const invalidEmail = "Please input a valid email address."
        const weakPassword = "Password must contain at least:\none uppercase, one lowercase, \n"
                           + "one digit and one special character. \nMinimum 8 characters is required."
        const rows = [
            { tag: "both empty", email: "", password: "",
              emailMessage: "Please input email address.", passwordMessage: "Please input password." },
            { tag: "a blank before, % as the special character", email: " ada@example.com",
              password: "Secret12%", emailMessage: invalidEmail, passwordMessage: weakPassword },
            { tag: "only the password fails", email: "ada@example.com", password: "secret12!",
              emailMessage: "", passwordMessage: weakPassword },
        ]
        const data = []
        for (const title of ["Log In", "Welcome"]) {
            for (const row of rows)
                data.push(Object.assign({}, row, { tag: title + ": " + row.tag, title: title }))
        }
        return data
    }

    function test_submitChecksTheFields(data) {
        open(data.title)
        screen().form.email = data.email
        screen().form.password = data.password
        mouseClick(findChild(screen(), "submitButton"))

        verify(!screen().form.busy)
        compare(messageUnder("emailField").text, data.emailMessage)
        compare(messageUnder("emailField").visible, data.emailMessage !== "")
        compare(messageUnder("passwordField").text, data.passwordMessage)
        compare(transientText(), "Invalid info. Please check your username & password!")
        tryVerify(() => findChild(screen(), "transientMessage").visible)

        // A message stays until the next press, however the field changes.
        screen().form.email = "grace@example.com"
        compare(messageUnder("emailField").text, data.emailMessage)
    }

    // The address alone is checked, with Submit's messages; a valid one is sent, and without the
    // local services the screen says that the account service is not running, and where.
    function test_forgotPasswordChecksTheAddressThenAsks() {
        openLogin()
        const link = findChild(screen(), "passwordResetLink")
        compare(link.text, "Forgot password?")
        screen().form.password = "short"
        mouseClick(link)
        verify(!screen().form.busy)
        compare(messageUnder("emailField").text, "Please input email address.")
        compare(messageUnder("passwordField").text, "")
        compare(transientText(), "Please input email address.")

        screen().form.email = "ada@example.com"
        mouseClick(link)
        tryVerify(() => !screen().form.busy)
        compare(messageUnder("emailField").text, "")
        const said = transientText()
        const expected = new RegExp("^The e-mail could not be asked for\\. The local account "
                                    + "service is not running at 127\\.0\\.0\\.1:[0-9]+\\. "
                                    + "Please try again\\.$")
        verify(expected.test(said), said)
    }

    function test_onlyTheSignInScreenOffersAPasswordReset() {
        openSignup()
        verify(!findChild(screen(), "passwordResetLink").visible)
    }

    // Signed in, as a converter screen that a sign-in put in place starts, the drawer shows the
    // address and offers Sign Out and "Delete account". The deletion screen wants the password
    // first, and Cancel goes back with nothing changed.
    function test_theDeletionScreenAsksForThePasswordAndCancelGoesBack() {
        screen().converter.showSignedIn("ada@example.com")
        mouseClick(findChild(screen(), "settingsButton"))
        const drawer = findChild(screen(), "drawer")
        tryVerify(() => findChild(drawer, "drawerPanel").x === 0)
        compare(findChild(drawer, "accountAddress").text, "ada@example.com")
        verify(findChild(drawer, "accountAddress").visible)
        verify(!findChild(drawer, "accountHeader").visible)
        verify(findChild(drawer, "signOutButton").visible)
        mouseClick(findChild(drawer, "deleteAccountLink"))
        settle()
        compare(stack.depth, 2)
        tryVerify(() => field("passwordField").activeFocus)

        mouseClick(findChild(screen(), "deleteButton"))
        compare(messageUnder("passwordField").text, "Please input password.")
        compare(transientText(), "Please input password.")
        type("passwordField", "Secret12!")
        mouseClick(findChild(screen(), "deleteButton"))
        tryVerify(() => !screen().form.busy)
        // Here nobody is signed in at the service, as after a sign-out that it made itself.
        compare(transientText(), "Nobody is signed in, so there is no account to delete.")

        mouseClick(findChild(screen(), "cancelButton"))
        settle()
        compare(stack.depth, 1)
        verify(screen().converter.isLogin)
    }

    function test_theEyeButtonShowsAndMasksThePassword() {
        openLogin()
        const password = field("passwordField")
        const eye = findChild(findChild(screen(), "passwordField"), "eyeButton")
        compare(password.echoMode, TextInput.Password)
        compare(eye.icon.color, Qt.color("#9E9E9E"))
        verify(String(eye.icon.source).endsWith("eye-off.png"))
        mouseClick(eye)
        compare(password.echoMode, TextInput.Normal)
        compare(eye.icon.color, Qt.color("black"))
        verify(String(eye.icon.source).endsWith("/eye.png"))
        mouseClick(eye)
        compare(password.echoMode, TextInput.Password)
    }

    function test_aFailedActionBringsTheFormBackAsItWas_data() {
        return [
            // The sign-in screen shows the error's own text; the sign-up screen its words alone:
            // here, with the services stopped, that the local one is not running.
            { tag: "sign-in", title: "Log In",
              message: /^\[auth\/network-request-failed\] The local account service is not running at ./ },
            { tag: "sign-up", title: "Welcome",
              message: /^The local account service is not running at 127\.0\.0\.1:[0-9]+\.$/ },
        ]
    }

    function test_aFailedActionBringsTheFormBackAsItWas(data) {
        open(data.title)
        type("emailField", "ada@example.com and more")
        type("passwordField", "Secret12!")
        mouseClick(findChild(findChild(screen(), "passwordField"), "eyeButton"))
        mouseClick(findChild(screen(), "submitButton"))

        // Busy at once: only the indicator, so no second action can start.
        verify(screen().form.busy)
        verify(findChild(screen(), "busyIndicator").visible)
        verify(!findChild(screen(), "form").visible)

        tryCompare(screen().form, "busy", false)
        verify(findChild(screen(), "form").visible)
        verify(!findChild(screen(), "busyIndicator").visible)
        tryVerify(() => findChild(screen(), "transientMessage").visible)
        verify(data.message.test(transientText()), transientText())
        compare(field("emailField").text, "ada@example.com and more")
        compare(field("passwordField").text, "Secret12!")
        compare(field("passwordField").echoMode, TextInput.Normal)
        compare(messageUnder("emailField").text, "")
    }
}
