/*
 * Runs a sign-up as a chain of asynchronous steps. start() leads to signUpUser(), which asks the
 * auth service for an account; the answer goes on to accountCreated(), to finishIfUnfinished()
 * when the address is in use, or ends the action with a message.
 */
#include "signup_state.h"

#include "accounts/account_messages.h"
#include "accounts/time_stamp.h"
#include "services/cloud_services.h"
#include "services/error_codes.h"

namespace mensurio {

SignupState::SignupState(QObject *parent) : AccountForm(parent) { }

void SignupState::start(const QString &email, const QString &password)
{
    signUpUser(email, password);
}

void SignupState::signUpUser(const QString &email, const QString &password)
{
    // When beginAction() refuses, nothing is sent.
    if (!beginAction(QStringLiteral("Signing up")))
        return;
    cloud().auth().createUserWithEmailAndPassword(
        email, password, this, [this, email, password](const Result<UserCredential> &created) {
            if (!created.ok()) {
                if (created.error().code == authCode::emailAlreadyInUse)
                    finishIfUnfinished(email, password, created.error());
                else
                    endAction(signUpFailureMessage(created.error()));
                return;
            }
            // A success without a user gives no uid to write the document under.
            if (!created.value().user) {
                endAction(QStringLiteral("The service did not name the new account. Please log "
                                         "in to check whether it was made."));
                return;
            }
            accountCreated(*created.value().user, email);
        });
}

void SignupState::accountCreated(const User &user, const QString &email)
{
    // One time stamp for the document and the local profile, so that both hold the same text.
    writeDocumentAndFinish({ user.uid, email, email.section(u'@', 0, 0), currentTimeStampText() },
                           QStringLiteral("Your account was made, but its profile could not be "
                                          "saved: %1 Log in to finish it."));
}

void SignupState::finishIfUnfinished(const QString &email, const QString &password,
                                     const ServiceError &inUse)
{
    cloud().auth().signInWithEmailAndPassword(
        email, password, this, [this, email, inUse](const Result<UserCredential> &signedIn) {
            // The message tells of the address in use, not of this sign-in's own error.
            if (!signedIn.ok() || !signedIn.value().user) {
                endAction(signUpFailureMessage(inUse));
                return;
            }
            // Copied, since the inner callback needs the user after this result has gone.
            const User user = *signedIn.value().user;
            readDocument(user.uid, [this, user, email, inUse](const DocumentSnapshot &document) {
                // A document means the sign-up was finished before; the session just opened makes
                // this failAfterSignIn() rather than endAction().
                if (document.exists)
                    failAfterSignIn(signUpFailureMessage(inUse));
                else
                    completeUnfinishedAccount(user, email);
            });
        });
}

} // namespace mensurio
