#pragma once

#include "accounts/local_profile.h"
#include "password_form.h"
#include "services/cloud_services.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace mensurio {

// What the sign-in and sign-up screens have in common: the e-mail and password fields, checked
// only when Submit is pressed, and the end of a successful action. The action itself is the
// screen's own.
// The base is named in full: QML's type registration reads it as written.
class AccountForm : public mensurio::PasswordForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each account screen makes its own form.")

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(QString emailMessage READ emailMessage NOTIFY validated FINAL)

public:
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    // The rule's message under the e-mail field after the last check, or empty.
    const QString &emailMessage() const { return m_emailMessage; }

    // Checks both fields; when both pass, starts the account action with the texts as typed,
    // otherwise asks for the transient message that the input is invalid.
    Q_INVOKABLE void submit();

signals:
    void emailChanged();
    // The account action succeeded: a new converter screen takes this screen's place, signed in
    // with the given address when there is one.
    void finished(const QString &userEmail);

protected:
    explicit AccountForm(QObject *parent = nullptr);

    // The screen's account action, with the two texts exactly as typed.
    virtual void start(const QString &email, const QString &password) = 0;

    // Checks the e-mail field alone, for an action that needs no password; a failure shows its
    // message under the field and at the bottom of the screen.
    bool checkEmailAlone();

    // The steps that end an action once it has signed in. A step that fails ends the session
    // with it, so that no session is left that the converter does not show, and ends the action
    // with failureText, whose %1 takes the error's text.
    //
    // Reads the signed-in user's document; read gets it, or an error when the service could not
    // say whether it exists.
    void readDocument(const QString &uid, std::function<void(const DocumentSnapshot &)> read);
    // Writes the user document of the profile, then finishes as keepProfileAndFinish() does.
    void writeDocumentAndFinish(const LocalProfile &profile, const QString &failureText);
    // An account whose document was never written (its sign-up was cut short) gets the one its
    // sign-up would have written: the address typed here, and the moment the account was made.
    void completeUnfinishedAccount(const User &user, const QString &email);
    // Writes the local profile, keeps the session across restarts from now on, and tells that
    // the action succeeded with the address to show.
    void keepProfileAndFinish(const LocalProfile &profile, const QString &userEmail,
                              const QString &failureText);
    // Ends the session this action has started, and the action with the message.
    void failAfterSignIn(const QString &message);

private:
    QString m_email;
    QString m_emailMessage;
};

} // namespace mensurio
