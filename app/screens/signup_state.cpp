/*
 * Makes a new account in two remote steps, then a local one: the auth service creates the user,
 * the user's document is stored under the new uid, and the same profile is kept on the device.
 * Each step starts only in the success branch of the one before it. A failure at either remote
 * step ends the action with a message that says how far the sign-up got.
 */
#include "signup_state.h"

#include "accounts/account_messages.h"
#include "accounts/time_stamp.h"
#include "services/cloud_services.h"

namespace mensurio {

SignupState::SignupState(QObject *parent) : AccountForm(parent) { }

void SignupState::start(const QString &email, const QString &password)
{
    signUpUser(email, password);
}

void SignupState::signUpUser(const QString &email, const QString &password)
{
    // On null the action does not begin, so nothing is sent and there is nothing to end.
    CloudServices *cloud = beginAction();
    if (cloud == nullptr)
        return;
    // If this object is gone when the answer arrives, AuthClient still starts the session but
    // skips this callback, so no document is written.
    cloud->auth().createUserWithEmailAndPassword(
        email, password, this, [this, cloud, email](const Result<UserCredential> &created) {
            if (!created.ok()) {
                endAction(signUpFailureMessage(created.error()));
                return;
            }
            // The user is optional in the credential, so it must be checked before the dereference
            // below.
            if (!created.value().user) {
                endAction(QStringLiteral("The service did not name the new account. Please log "
                                         "in to check whether it was made."));
                return;
            }
            accountCreated(*cloud, *created.value().user, email);
        });
}

void SignupState::accountCreated(CloudServices &cloud, const User &user, const QString &email)
{
    // One time stamp for the document and the local profile, so that both hold the same text.
    const LocalProfile profile { user.uid, email, email.section(u'@', 0, 0),
                                 currentTimeStampText() };
    const QVariantMap document {
        { QStringLiteral("id"), profile.id },
        { QStringLiteral("email"), profile.email },
        { QStringLiteral("username"), profile.username },
        { QStringLiteral("createdAt"), profile.createdAt },
    };
    cloud.store()
        .collection(QStringLiteral("users"))
        .doc(user.uid)
        .set(document, this, [this, profile](const Result<Done> &stored) {
            if (!stored.ok()) {
                endAction(QStringLiteral("Your account was made, but its profile could not be "
                                         "saved: %1")
                              .arg(stored.error().toString()));
                return;
            }
            // The address the document now holds, as the resume refresh would show it.
            keepProfileAndFinish(profile, profile.email,
                                 QStringLiteral("Your account was made, but its profile could "
                                                "not be kept on this device: %1"));
        });
}

} // namespace mensurio
