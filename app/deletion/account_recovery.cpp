/*
 * Reacts to two events, the end of the session restore and the service's refusal of a session, and
 * settles what each one leaves on the device. After a restore, a noted deletion is taken up first;
 * only without one is the signed-in user's document read, and a session whose document has no
 * email text is signed out. A refusal saying that the user was not found makes the device forget
 * that account, except while the resumed deletion is running.
 */
#include "account_recovery.h"

#include "services/debug_log.h"
#include "services/error_codes.h"

#include <QDebug>

namespace mensurio {

AccountRecovery::AccountRecovery(CloudServices &cloud, SessionKeeper &keeper, QObject *parent)
    : QObject(parent), m_cloud(cloud), m_deletion(cloud)
{
    // A signal sent before this connection is lost, so this object has to exist before the keeper
    // finishes restoring.
    connect(&keeper, &SessionKeeper::restoreFinished, this, &AccountRecovery::restoreFinished);
    connect(&cloud.auth(), &AuthClient::sessionRefused, this, &AccountRecovery::sessionRefused);
}

void AccountRecovery::restoreFinished()
{
    // The note goes before the check of the session: a deletion cut short may already have removed
    // the document, and the check would then sign out the session that the deletion needs to go
    // on.
    if (const auto deletion = PendingDeletion::read())
        resumeDeletion(*deletion);
    else if (const auto user = m_cloud.auth().currentUser())
        endSessionIfNotShown(*user);
}

void AccountRecovery::resumeDeletion(const PendingDeletion &deletion)
{
    qCDebug(debugLog, "A deletion of an account was under way; it goes on.");
    // Set before the run starts, because a refusal can arrive during it, and cleared first in the
    // callback, so that later refusals are handled here again.
    m_resuming = true;
    m_deletion.runWithSession([this, uid = deletion.uid](AccountDeletion::Outcome outcome,
                                                         const QString &message) {
        m_resuming = false;
        if (outcome == AccountDeletion::Outcome::deleted) {
            emit accountDeleted(message);
            return;
        }
        // Whatever stopped it, its session is not shown while its document may be gone: the
        // deletion goes on with a new sign-in.
        if (const auto user = m_cloud.auth().currentUser(); user && user->uid == uid)
            m_cloud.auth().signOut();
        if (!message.isEmpty())
            qCDebug(debugLog).noquote() << "The deletion needs the password to go on:" << message;
        emit deletionNeedsPassword();
    });
}

void AccountRecovery::endSessionIfNotShown(const User &user)
{
    // The converter's own read of the document at the same time shares this one.
    m_cloud.store()
        .collection(QStringLiteral("users"))
        .doc(user.uid)
        .get(this, [this, uid = user.uid](const Result<DocumentSnapshot> &read) {
            // Only the service can say that there is no document; an error says nothing.
            if (!read.ok() || (!read.value().exists && read.value().fromCache))
                return;
            const QVariant email = read.value().data.value(QStringLiteral("email"));
            // The answer comes later, so the user is looked up again: when nobody or another
            // account is signed in by then, there is nothing to end. An empty email text still
            // passes; a number or a missing field does not.
            const auto current = m_cloud.auth().currentUser();
            if ((read.value().exists && email.typeId() == QMetaType::QString) || !current
                || current->uid != uid)
                return;
            if (!read.value().exists)
                qCDebug(debugLog,
                        "The kept session's account has no profile to show it by; "
                        "signed out. Logging in again makes the profile.");
            else
                qCDebug(debugLog).noquote()
                    << QStringLiteral("The kept session's account has a profile that cannot be "
                                      "shown (its \"email\" is %1); signed out. Logging in "
                                      "offers to delete the account.")
                           .arg(email.isValid() ? QStringLiteral("not a text")
                                                : QStringLiteral("missing"));
            m_cloud.auth().signOut();
        });
}

void AccountRecovery::sessionRefused(const User &user, const ServiceError &error)
{
    if (m_resuming || error.code != authCode::userNotFound)
        return;
    const auto deletion = PendingDeletion::read();
    // Worked out before forgetAccount, which removes the note. A refusal for account A while the
    // note names B forgets A without announcing a finished deletion.
    const bool wasDeleting = deletion && deletion->uid == user.uid;
    AccountDeletion::forgetAccount(
        m_cloud, user.uid, this, [this, wasDeleting](const Result<Done> &forgotten) {
            if (!forgotten.ok())
                qCDebug(debugLog).noquote()
                    << "What the device keeps of an account that is gone could not "
                       "be removed:"
                    << forgotten.error().toString();
            else if (wasDeleting)
                emit accountDeleted(QStringLiteral("Your account has been deleted."));
        });
}

} // namespace mensurio
