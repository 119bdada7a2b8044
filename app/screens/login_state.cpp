/*
 * Signs a user in and turns the account's document into the local profile, in a chain of
 * asynchronous steps: the sign-in, the read of the document under the returned uid, the check of
 * its fields, then the write through keepProfileAndFinish. A step that fails ends the action with
 * a message and the chain goes no further. A password reset uses the same busy phase but needs
 * only the address.
 */
#include "login_state.h"

#include "accounts/account_messages.h"
#include "services/cloud_services.h"

namespace mensurio {
namespace {

// A field of the user's document that must be a text, or the message saying what is wrong.
struct TextField
{
    QString text;
    QString problem;
};

// A text value leaves the problem empty, even when the text itself is empty. A number stored under
// the name gives "not a text", and an absent name gives "missing".
TextField textField(const QVariantMap &data, const QString &name)
{
    const QVariant value = data.value(name);
    if (value.typeId() == QMetaType::QString)
        return { value.toString(), {} };
    return { {},
             QStringLiteral("Your profile could not be loaded: its \"%1\" is %2.")
                 .arg(name,
                      value.isValid() ? QStringLiteral("not a text") : QStringLiteral("missing")) };
}

} // namespace

LoginState::LoginState(QObject *parent) : AccountForm(parent) { }

void LoginState::start(const QString &email, const QString &password)
{
    logInUser(email, password);
}

void LoginState::logInUser(const QString &email, const QString &password)
{
    CloudServices *cloud = beginAction();
    if (cloud == nullptr)
        return;
    cloud->auth().signInWithEmailAndPassword(
        email, password, this, [this, cloud, email](const Result<UserCredential> &signedIn) {
            if (!signedIn.ok()) {
                endAction(signInFailureMessage(signedIn.error()));
                return;
            }
            // A sign-in can succeed without naming a user, and the document cannot be addressed
            // without the uid.
            if (!signedIn.value().user) {
                endAction(
                    QStringLiteral("The service did not name the account. Please try again."));
                return;
            }
            const QString uid = signedIn.value().user->uid;
            cloud->store()
                .collection(QStringLiteral("users"))
                .doc(uid)
                .get(this, [this, uid, email](const Result<DocumentSnapshot> &read) {
                    documentRead(read, uid, email);
                });
        });
}

void LoginState::sendPasswordReset()
{
    // The busy test comes first, so a press during a running action leaves the messages under the
    // fields alone.
    if (busy() || !checkEmailAlone())
        return;
    CloudServices *cloud = beginAction();
    if (cloud == nullptr)
        return;
    // Nothing follows the request, so success and failure both end the action, and the message
    // tells them apart.
    cloud->auth().sendPasswordResetEmail(
        email(), this, [this](const Result<Done> &sent) { endAction(passwordResetMessage(sent)); });
}

void LoginState::documentRead(const Result<DocumentSnapshot> &read, const QString &uid,
                              const QString &email)
{
    if (!read.ok()) {
        endAction(
            QStringLiteral("Your profile could not be loaded: %1").arg(read.error().toString()));
        return;
    }
    if (!read.value().exists) {
        endAction(QStringLiteral("No profile was found for this account, so signing in could not "
                                 "finish."));
        return;
    }
    const TextField username = textField(read.value().data, QStringLiteral("username"));
    const TextField createdAt = textField(read.value().data, QStringLiteral("createdAt"));
    // Stops at the first problem: when both fields are wrong, only the message about username is
    // shown.
    for (const TextField *field : { &username, &createdAt }) {
        if (!field->problem.isEmpty()) {
            endAction(field->problem);
            return;
        }
    }
    // The new converter shows the document's address, as the resume refresh would; without a
    // text there (an empty one), it starts signed out, as that refresh would leave it.
    keepProfileAndFinish({ uid, email, username.text, createdAt.text },
                         textField(read.value().data, QStringLiteral("email")).text,
                         QStringLiteral("Your profile could not be kept on this device: %1"));
}

} // namespace mensurio
