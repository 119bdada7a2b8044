#pragma once

#include "accounts/account_deletion.h"
#include "password_form.h"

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
    Q_PROPERTY(QString email READ email CONSTANT)
    // Whether a deletion is under way already, left unfinished when the app last stopped.
    Q_PROPERTY(bool finishing READ finishing CONSTANT)

public:
    explicit DeleteAccountState(QObject *parent = nullptr);

    const QString &email() const { return m_email; }
    bool finishing() const { return m_finishing; }

    // "Delete account": checks that a password was typed, then deletes.
    Q_INVOKABLE void deleteAccount();

signals:
    // The account is gone: the screen gives way to the converter, signed out, which shows the
    // message.
    void deleted(const QString &message);

private:
    QString m_email;
    bool m_finishing = false;
    AccountDeletion *m_deletion = nullptr; // a child; none without cloud services
};

} // namespace mensurio
