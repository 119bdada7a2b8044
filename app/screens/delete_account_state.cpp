/*
 * Runs an account deletion from a password form: the constructor settles which account is meant
 * and whether a deletion is pending, and deleteAccount checks the password before handing it to
 * the runner.
 */
#include "delete_account_state.h"

#include "accounts/account_rules.h"
#include "services/cloud_services.h"

namespace mensurio {

DeleteAccountState::DeleteAccountState(QObject *parent) : PasswordForm(parent)
{
    CloudServices *cloud = CloudServices::current();
    if (cloud == nullptr)
        return;
    m_deletion = new AccountDeletion(*cloud, this);
    m_finishing = PendingDeletion::read().has_value();
    if (const auto target = AccountDeletion::target(cloud->auth()))
        m_email = target->email;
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
    // Without cloud services the constructor leaves m_deletion null; beginAction gives null in
    // that case too, so this return also protects the call below.
    if (beginAction() == nullptr)
        return;
    m_deletion->runWithPassword(password(),
                                [this](AccountDeletion::Outcome outcome, const QString &message) {
                                    // Success does not end the action, so the form does not come
                                    // back for an account that is gone.
                                    if (outcome == AccountDeletion::Outcome::deleted)
                                        emit deleted(message);
                                    else
                                        endAction(message);
                                });
}

} // namespace mensurio
