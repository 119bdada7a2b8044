#pragma once

#include "accounts/local_profile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

class CloudServices;

// What the sign-in and sign-up screens have in common: the two texts as typed, whether the
// password is masked, the messages under the fields, and the busy phase of the account action.
// The fields are checked only when Submit is pressed; the action itself is the screen's own.
class AccountForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each account screen makes its own form.")

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString emailMessage READ emailMessage NOTIFY validated)
    Q_PROPERTY(QString passwordMessage READ passwordMessage NOTIFY validated)

public:
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    bool passwordHidden() const { return m_passwordHidden; }
    bool busy() const { return m_busy; }
    // The rule's message under each field after the last Submit, or empty.
    const QString &emailMessage() const { return m_emailMessage; }
    const QString &passwordMessage() const { return m_passwordMessage; }

    // Checks both fields; when both pass, starts the account action with the texts as typed,
    // otherwise asks for the transient message that the input is invalid.
    Q_INVOKABLE void submit();
    // The eye button: masks the password or shows it.
    Q_INVOKABLE void togglePasswordHidden();

signals:
    void emailChanged();
    void passwordChanged();
    void passwordHiddenChanged();
    void busyChanged();
    void validated();
    // A message for the bottom of the screen, shown for a few seconds.
    void transientMessage(const QString &text);
    // The account action succeeded: a new converter screen takes this screen's place.
    void finished();

protected:
    explicit AccountForm(QObject *parent = nullptr);

    // The screen's account action, with the two texts exactly as typed.
    virtual void start(const QString &email, const QString &password) = 0;

    // Starts an account action: the screen shows only its busy indicator. Gives the app's cloud
    // services, or null when there are none, and then the action has already failed.
    CloudServices *beginAction();
    // Ends the action without success: the form comes back, as it was, with the message.
    void fail(const QString &message);
    // The last step of a successful action: writes the local profile, then finished(). A failed
    // write ends the action with failureText, whose %1 takes the error's text.
    void keepProfileAndFinish(const LocalProfile &profile, const QString &failureText);

private:
    void setBusy(bool busy);

    QString m_email;
    QString m_password;
    bool m_passwordHidden = true;
    bool m_busy = false;
    QString m_emailMessage;
    QString m_passwordMessage;
};

} // namespace mensurio
