/*
 * Collects the password and hands it to a deletion runner, which is made once the base form
 * announces its services. The account shown is the runner's target, unless chooseAccount puts
 * another in its place, and that choice goes along with the password. A run that deletes the
 * account emits deleted without ending the action; other outcomes bring the form back with a
 * message.
 */
#include "delete_account_state.h"

#include "accounts/account_rules.h"
#include "services/cloud_services.h"
#include "services/debug_log.h"

#include <QDebug>

namespace mensurio {

DeleteAccountState::DeleteAccountState(QObject *parent) : PasswordForm(parent)
{
    connect(this, &PasswordForm::servicesChanged, this, &DeleteAccountState::takeServices);
}

void DeleteAccountState::takeServices()
{
    // Handed once, as the screen is made; without them there is nothing to delete.
    if (m_deletion != nullptr || !hasCloud())
        return;
    m_deletion = new AccountDeletion(cloud(), this);
    const auto target = AccountDeletion::target(cloud().auth());
    if (!target)
        return;
    m_email = target->email;
    const auto user = cloud().auth().currentUser();
    // True only for a note without its own session: a note for A gives true when B or nobody is
    // signed in, and false when A is.
    m_finishing = PendingDeletion::read() && (!user || user->uid != target->uid);
    emit accountChosen();
}

void DeleteAccountState::chooseAccount(const QString &uid, const QString &email)
{
    m_chosen = PendingDeletion { uid, email };
    m_email = email;
    emit accountChosen();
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
    if (!beginAction(QStringLiteral("Deleting the account")))
        return;
    m_deletion->runWithPassword(
        password(),
        [this](AccountDeletion::Outcome outcome, const QString &message) {
            if (outcome == AccountDeletion::Outcome::deleted)
                emit deleted(message);
            else
                endAction(message);
        },
        m_chosen);
}

void DeleteAccountState::cancel()
{
    // Only a screen with services finishes a deletion.
    const auto deletion = PendingDeletion::read();
    if (!m_finishing || !deletion)
        return;
    qCDebug(debugLog,
            "The deletion that was under way is given up; this device forgets the account.");
    // The service's objects outlive this screen, which goes now.
    AccountDeletion::forgetAccount(cloud(), deletion->uid, &cloud().auth(),
                                   [](const Result<Done> & /*forgotten*/) {});
    // Does not wait for forgetAccount to complete, so giving up the deletion does not depend on
    // how that removal ends.
    PendingDeletion::clear();
}

} // namespace mensurio
