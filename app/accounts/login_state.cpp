#include "login_state.h"

#include "accounts/account_messages.h"
#include "deletion/pending_deletion.h"
#include "services/cloud_services.h"

namespace mensurio {
namespace {

// A field of the user's document that must be a text, or the message saying what is wrong.
struct TextField
{
    QString text;
    QString problem;
};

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

LoginState::LoginState(QObject *parent) : AccountForm(parent)
{
    connect(this, &AccountForm::emailChanged, this, [this] { setUnusableAccount({}, {}); });
}

void LoginState::start(const QString &email, const QString &password)
{
    setUnusableAccount({}, {});
    logInUser(email, password);
}

void LoginState::setUnusableAccount(const QString &uid, const QString &email)
{
    if (uid == m_unusableUid && email == m_unusableEmail)
        return;
    m_unusableUid = uid;
    m_unusableEmail = email;
    emit unusableAccountChanged();
}

void LoginState::logInUser(const QString &email, const QString &password)
{
    if (!beginAction(QStringLiteral("Signing in")))
        return;
    cloud().auth().signInWithEmailAndPassword(
        email, password, this, [this, email](const Result<UserCredential> &signedIn) {
            if (!signedIn.ok()) {
                endAction(signInFailureMessage(signedIn.error()));
                return;
            }
            if (!signedIn.value().user) {
                endAction(
                    QStringLiteral("The service did not name the account. Please try again."));
                return;
            }
            const User user = *signedIn.value().user;
            readDocument(user.uid, [this, user, email](const auto &document) {
                documentRead(document, user, email);
            });
        });
}

void LoginState::sendPasswordReset()
{
    if (busy() || !checkEmailAlone())
        return;
    if (!beginAction(QStringLiteral("Sending the password reset link")))
        return;
    cloud().auth().sendPasswordResetEmail(
        email(), this, [this](const Result<Done> &sent) { endAction(passwordResetMessage(sent)); });
}

void LoginState::documentRead(const DocumentSnapshot &document, const User &user,
                              const QString &email)
{
    if (!document.exists) {
        completeUnfinishedAccount(user, email);
        return;
    }
    // "email" too: the converter shows the account by it, and could not show this session.
    const TextField username = textField(document.data, QStringLiteral("username"));
    const TextField createdAt = textField(document.data, QStringLiteral("createdAt"));
    const TextField shownEmail = textField(document.data, QStringLiteral("email"));
    for (const TextField *field : { &username, &createdAt, &shownEmail }) {
        if (!field->problem.isEmpty()) {
            // Only its document stands in the way, and the app writes a document only whole, at
            // a sign-up: deleting the account, from here, is what its owner can do. (Unless
            // another account's deletion is under way, which goes first.)
            const auto deletion = PendingDeletion::read();
            const bool offered = !deletion || deletion->uid == user.uid;
            failAfterSignIn(offered
                                ? field->problem + QStringLiteral(" You can delete this account.")
                                : field->problem);
            if (offered)
                setUnusableAccount(user.uid, email);
            return;
        }
    }
    // The new converter shows the document's address, as the resume refresh would.
    keepProfileAndFinish({ user.uid, email, username.text, createdAt.text }, shownEmail.text,
                         QStringLiteral("Your profile could not be kept on this device: %1"));
}

} // namespace mensurio
