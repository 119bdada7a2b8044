#include "delete_account_state.h"

#include "accounts/account_messages.h"
#include "accounts/account_rules.h"
#include "accounts/local_profile.h"
#include "services/cloud_services.h"

namespace mensurio {

DeleteAccountState::DeleteAccountState(QObject *parent) : PasswordForm(parent)
{
    if (CloudServices *cloud = CloudServices::current()) {
        if (const auto user = cloud->auth().currentUser())
            m_email = user->email;
    }
}

void DeleteAccountState::deleteAccount()
{
    if (busy())
        return;
    setPasswordMessage(passwordPresenceMessage(password()));
    emit validated();
    if (!passwordMessage().isEmpty()) {
        emit transientMessage(passwordMessage());
        return;
    }
    CloudServices *cloud = beginAction();
    if (cloud == nullptr)
        return;
    const auto user = cloud->auth().currentUser();
    if (!user) {
        endAction(QStringLiteral("Nobody is signed in, so there is no account to delete."));
        return;
    }
    cloud->auth().signInWithEmailAndPassword(
        user->email, password(), this,
        [this, cloud, user = *user](const Result<UserCredential> &signedIn) {
            signedInAgain(*cloud, user, signedIn);
        });
}

void DeleteAccountState::signedInAgain(CloudServices &cloud, const User &user,
                                       const Result<UserCredential> &signedIn)
{
    if (!signedIn.ok()) {
        endAction(signInFailureMessage(signedIn.error()));
        return;
    }
    if (!signedIn.value().user || signedIn.value().user->uid != user.uid) {
        endAction(QStringLiteral("The service named another account for this address, so "
                                 "nothing was deleted."));
        return;
    }
    cloud.store()
        .collection(QStringLiteral("users"))
        .doc(user.uid)
        .remove(this, [this, &cloud, uid = user.uid](const Result<Done> &removed) {
            documentDeleted(cloud, uid, removed);
        });
}

void DeleteAccountState::documentDeleted(CloudServices &cloud, const QString &uid,
                                         const Result<Done> &removed)
{
    if (!removed.ok()) {
        endAction(
            QStringLiteral("Your account was not deleted: %1").arg(removed.error().toString()));
        return;
    }
    cloud.auth().deleteCurrentUser(
        this, [this, uid](const Result<Done> &deletion) { accountDeleted(uid, deletion); });
}

void DeleteAccountState::accountDeleted(const QString &uid, const Result<Done> &deletion)
{
    if (!deletion.ok()) {
        endAction(QStringLiteral("Your profile was deleted, but your account was not: %1 Please "
                                 "try again.")
                      .arg(deletion.error().toString()));
        return;
    }
    // The session has ended with the account, and with it the kept copy in the keychain.
    removeLocalProfile(uid, this, [this](const Result<Done> &removed) {
        emit deleted(removed.ok() ? QStringLiteral("Your account has been deleted.")
                                  : QStringLiteral("Your account has been deleted, but its "
                                                   "profile could not be removed from this "
                                                   "device: %1")
                                        .arg(removed.error().toString()));
    });
}

} // namespace mensurio
