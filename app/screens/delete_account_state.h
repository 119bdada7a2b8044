#pragma once

#include "password_form.h"
#include "services/auth_client.h"

namespace mensurio {

// The account deletion screen's state. The deletion runs in an order that running it again
// always finishes: sign in again with the password (the service deletes an account only after a
// recent sign-in), delete the user's document, delete the account, then remove what this device
// keeps of it. Never the account first: its document would be left to nobody who may delete it.
// A step that fails stops there, and the screen says which.
// The base is named in full: QML's type registration reads it as written.
class DeleteAccountState : public mensurio::PasswordForm
{
    Q_OBJECT
    QML_ELEMENT

    // The signed-in account's address, or empty when nobody is signed in.
    Q_PROPERTY(QString email READ email CONSTANT)

public:
    explicit DeleteAccountState(QObject *parent = nullptr);

    const QString &email() const { return m_email; }

    // "Delete account": checks that a password was typed, then deletes.
    Q_INVOKABLE void deleteAccount();

signals:
    // The account is gone: the screen gives way to the converter, signed out, which shows the
    // message.
    void deleted(const QString &message);

private:
    void signedInAgain(CloudServices &cloud, const User &user,
                       const Result<UserCredential> &signedIn);
    void documentDeleted(CloudServices &cloud, const QString &uid, const Result<Done> &removed);
    void accountDeleted(const QString &uid, const Result<Done> &deletion);

    QString m_email;
};

} // namespace mensurio
