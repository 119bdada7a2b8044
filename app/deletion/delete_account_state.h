#pragma once

#include "accounts/password_form.h"
#include "deletion/account_deletion.h"

namespace mensurio {

// The account deletion screen's state: takes the password and runs the deletion, which says
// which step failed when one does. Opened while a deletion is under way (the app stopped in the
// middle of one), it finishes that one, for the account it was deleting.
// The base is named in full: QML's type registration reads it as written.
class DeleteAccountState : public mensurio::PasswordForm
{
    Q_OBJECT
    QML_ELEMENT

    // The address of the account to delete, or empty when there is none.
    Q_PROPERTY(QString email READ email NOTIFY accountChosen FINAL)
    // Whether a deletion is under way already, left unfinished when the app last stopped, with
    // no session left for it.
    Q_PROPERTY(bool finishing READ finishing NOTIFY accountChosen FINAL)

public:
    explicit DeleteAccountState(QObject *parent = nullptr);

    const QString &email() const { return m_email; }
    bool finishing() const { return m_finishing; }

    // The account to delete in place of the signed-in one: one that signed in on the sign-in
    // screen but cannot be used, so that no session shows it.
    Q_INVOKABLE void chooseAccount(const QString &uid, const QString &email);
    // "Delete account": checks that a password was typed, then deletes.
    Q_INVOKABLE void deleteAccount();
    // "Cancel", or the way back. A deletion the app could not finish is given up: the device
    // forgets the account, which, if it is still there, a sign-in brings back whole. Asking again
    // at every start could not end where the service no longer tells a wrong password from an
    // account that is gone.
    Q_INVOKABLE void cancel();

signals:
    // The account is gone: the screen gives way to the converter, signed out, which shows the
    // message.
    void deleted(const QString &message);
    void accountChosen();

private:
    // The account to delete, and the deletion's runner, once the screen has handed the services.
    void takeServices();

    QString m_email;
    std::optional<PendingDeletion> m_chosen;
    bool m_finishing = false;
    AccountDeletion *m_deletion = nullptr; // a child; none without cloud services
};

} // namespace mensurio
