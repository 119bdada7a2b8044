/*
 * Deletes an account in a fixed order: the stored profile document, then the sign-in account, then
 * what this device keeps. A run starts with a password or with the kept session, and both ways
 * meet in deleteDocumentAndAccount; from there each step starts in the callback of the one before.
 * The PendingDeletion note is in place before the first removal and is cleared once the device has
 * forgotten the account, so an interrupted run can be taken up again. A run reports its outcome
 * through finish, to the callback stored when it began.
 */
#include "account_deletion.h"

#include "accounts/account_messages.h"
#include "accounts/local_profile.h"
#include "services/error_codes.h"

namespace mensurio {
namespace {

bool isAccountGone(const ServiceError &error)
{
    // The service is checked along with the code, so that an equal code from the store is not
    // taken for a missing account.
    return error.isAuthError() && error.code == authCode::userNotFound;
}

// An auth error after which only a new sign-in, with the password, can go on: the service wants
// a recent one, or no longer takes the session.
bool wantsSignIn(const ServiceError &error)
{
    return error.isAuthError()
        && isOneOf(error.code,
                   { authCode::requiresRecentLogin, authCode::userTokenExpired,
                     authCode::invalidRefreshToken, authCode::invalidUserToken,
                     authCode::noCurrentUser });
}

} // namespace

AccountDeletion::AccountDeletion(CloudServices &cloud, QObject *parent)
    : QObject(parent), m_cloud(cloud)
{ }

std::optional<PendingDeletion> AccountDeletion::target(const AuthClient &auth)
{
    // A noted deletion goes before the signed-in user, so a half-finished one is completed before
    // another account can become the target.
    if (auto underWay = PendingDeletion::read())
        return underWay;
    if (const auto user = auth.currentUser())
        return PendingDeletion { user->uid, user->email };
    return std::nullopt;
}

void AccountDeletion::runWithPassword(const QString &password, Finished finished,
                                      const std::optional<PendingDeletion> &chosen)
{
    // Stored before any check, because even the early exits report through finish.
    m_finished = std::move(finished);
    auto deletion = target(m_cloud.auth());
    if (chosen) {
        if (const auto underWay = PendingDeletion::read();
            underWay && underWay->uid != chosen->uid) {
            finish(Outcome::stopped,
                   QStringLiteral("Nothing was deleted: the deletion of %1 is under way, and "
                                  "goes first.")
                       .arg(underWay->email));
            return;
        }
        // A note that exists here has the chosen uid. It is preferred to the caller's copy because
        // it may already say accountGone, and then no sign-in is tried.
        deletion = PendingDeletion::read().value_or(*chosen);
    }
    if (!deletion) {
        finish(Outcome::stopped,
               QStringLiteral("Nobody is signed in, so there is no account to delete."));
        return;
    }
    if (deletion->accountGone) {
        gone(*deletion);
        return;
    }
    m_cloud.auth().signInWithEmailAndPassword(
        deletion->email, password, this,
        [this, deletion = *deletion](const Result<UserCredential> &signedIn) {
            signedInAgain(deletion, signedIn);
        });
}

void AccountDeletion::runWithSession(Finished finished)
{
    m_finished = std::move(finished);
    const auto deletion = PendingDeletion::read();
    if (!deletion) {
        finish(Outcome::stopped, QStringLiteral("No deletion is under way."));
        return;
    }
    if (deletion->accountGone) {
        gone(*deletion);
        return;
    }
    const auto user = m_cloud.auth().currentUser();
    // The later steps delete whichever account is signed in, so a session of another uid must not
    // get past this point. The password is asked for instead, with no message because nothing has
    // failed.
    if (!user || user->uid != deletion->uid) {
        finish(Outcome::passwordNeeded, {});
        return;
    }
    deleteDocumentAndAccount(*deletion);
}

void AccountDeletion::signedInAgain(const PendingDeletion &deletion,
                                    const Result<UserCredential> &signedIn)
{
    if (!signedIn.ok()) {
        if (isAccountGone(signedIn.error()))
            gone(deletion);
        else
            finish(Outcome::stopped, signInFailureMessage(signedIn.error()));
        return;
    }
    // Sign-in goes by address but deletion by uid, so the two are compared before anything is
    // removed.
    if (!signedIn.value().user || signedIn.value().user->uid != deletion.uid) {
        // The address is another account's now: the one noted cannot be reached through it.
        m_cloud.auth().signOut();
        PendingDeletion::clear();
        finish(Outcome::stopped,
               QStringLiteral("The service named another account for this "
                              "address, so nothing was deleted."));
        return;
    }
    m_cloud.auth().confirmSession(); // the same account, signed in afresh
    // Noted only now that the password has proven the person's: the next start finishes a noted
    // deletion with the kept session, unasked, which a wrong password must never lead to.
    if (const Result<Done> noted = PendingDeletion::write(deletion); !noted.ok()) {
        finish(Outcome::stopped,
               QStringLiteral("Nothing was deleted: %1").arg(noted.error().toString()));
        return;
    }
    deleteDocumentAndAccount(deletion);
}

// The document goes first because its removal needs a token from the session, which the account's
// own deletion would end. Both callers have already matched the current user to deletion.uid and
// have a note in place.
void AccountDeletion::deleteDocumentAndAccount(const PendingDeletion &deletion)
{
    m_cloud.store()
        .collection(QStringLiteral("users"))
        .doc(deletion.uid)
        .remove(this, [this, deletion](const Result<Done> &removed) {
            documentDeleted(deletion, removed);
        });
}

void AccountDeletion::documentDeleted(const PendingDeletion &deletion, const Result<Done> &removed)
{
    if (!removed.ok()) {
        // An auth error here is the session's refusal, met while getting a token.
        if (isAccountGone(removed.error()))
            gone(deletion);
        else if (removed.error().isAuthError())
            finish(Outcome::passwordNeeded, removed.error().toString());
        else
            finish(
                Outcome::stopped,
                QStringLiteral("Your account was not deleted: %1").arg(removed.error().toString()));
        return;
    }
    m_cloud.auth().deleteCurrentUser(
        this, [this, deletion](const Result<Done> &result) { accountDeleted(deletion, result); });
}

void AccountDeletion::accountDeleted(const PendingDeletion &deletion, const Result<Done> &result)
{
    // An account that is already missing counts as deleted: if an earlier run deleted it but
    // stopped before noting so, the repeated request gets userNotFound and the run still goes on
    // to the device's data.
    if (result.ok() || isAccountGone(result.error()))
        gone(deletion);
    else if (wantsSignIn(result.error()))
        finish(Outcome::passwordNeeded, result.error().toString());
    else
        finish(Outcome::stopped,
               QStringLiteral("Your profile was deleted, but your account was not: %1 Please "
                              "try again.")
                   .arg(result.error().toString()));
}

void AccountDeletion::gone(const PendingDeletion &deletion)
{
    // Noted first: should the app stop before the device has forgotten the account, the next
    // start finishes that without asking for a password the service no longer knows.
    PendingDeletion::write({ deletion.uid, deletion.email, true });
    // Signs out only the deleted account; a session that belongs to another uid stays.
    if (const auto user = m_cloud.auth().currentUser(); user && user->uid == deletion.uid)
        m_cloud.auth().signOut();
    forgetAccount(m_cloud, deletion.uid, this, [this](const Result<Done> &forgotten) {
        // The outcome is deleted even when the device's cleanup fails, since the account itself no
        // longer exists. The note then stays with accountGone set, so the next run comes straight
        // back to this cleanup.
        finish(Outcome::deleted,
               forgotten.ok() ? QStringLiteral("Your account has been deleted.")
                              : QStringLiteral("Your account has been deleted, but its profile "
                                               "could not be removed from this device: %1")
                                    .arg(forgotten.error().toString()));
    });
}

void AccountDeletion::forgetAccount(CloudServices &cloud, const QString &uid, QObject *context,
                                    Completion<Done> done)
{
    // The store's copy is dropped first, but its result is held back until the profile's removal
    // has also been tried, so one failure does not keep the other from being attempted. If both
    // fail, the profile's error is the one reported.
    const bool copyForgotten
        = cloud.store().collection(QStringLiteral("users")).doc(uid).forgetLocalCopy();
    removeLocalProfile(
        uid, context, [uid, copyForgotten, done = std::move(done)](const Result<Done> &removed) {
            if (!removed.ok()) {
                done(removed);
            } else if (!copyForgotten) {
                done(ServiceError { ServiceError::storeService, storeCode::internal,
                                    QStringLiteral("The copy of the profile on "
                                                   "this device could not be "
                                                   "removed.") });
            } else {
                // Cleared only after both removals succeeded, and only for this uid: a note about
                // another account's deletion must survive.
                if (const auto noted = PendingDeletion::read(); noted && noted->uid == uid)
                    PendingDeletion::clear();
                done(Done {});
            }
        });
}

void AccountDeletion::finish(Outcome outcome, const QString &message)
{
    // The callback is taken out of the member before it is called, so it may start a new run
    // without its own callback being wiped afterwards, and a second finish for the same run does
    // nothing.
    if (m_finished)
        std::exchange(m_finished, nullptr)(outcome, message);
}

} // namespace mensurio
