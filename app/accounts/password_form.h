#pragma once

#include "shell/account_services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// What every screen with a password has: the password as typed, whether it is masked, the
// message under it after the last check, and the busy phase of the account action it starts,
// in which the screen shows only a busy indicator. Its actions use the services that the screen
// hands it.
class PasswordForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each account screen makes its own form.")

    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    // What the busy phase waits on, as a screen reader names it: "Signing in".
    Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString passwordMessage READ passwordMessage NOTIFY validated FINAL)
    // Set once, by the screen, as the form is made.
    Q_PROPERTY(mensurio::AccountServices *services READ services WRITE setServices NOTIFY
                   servicesChanged FINAL)

public:
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    bool passwordHidden() const { return m_passwordHidden; }
    bool busy() const { return m_busy; }
    const QString &busyLabel() const { return m_busyLabel; }
    const QString &passwordMessage() const { return m_passwordMessage; }
    AccountServices *services() const { return m_services; }
    void setServices(AccountServices *services);

    // The eye button: masks the password or shows it.
    Q_INVOKABLE void togglePasswordHidden();

signals:
    void passwordChanged();
    void passwordHiddenChanged();
    void busyChanged();
    // The fields' messages have changed.
    void validated();
    void servicesChanged();
    // A message for the bottom of the screen, shown for a few seconds.
    void transientMessage(const QString &text);

protected:
    explicit PasswordForm(QObject *parent = nullptr);

    // Set by the screen's check, which then emits validated().
    void setPasswordMessage(const QString &message) { m_passwordMessage = message; }

    // Starts an account action, named for what it waits on: the screen shows only its busy
    // indicator. False without cloud services, and then the action has already ended, saying so.
    bool beginAction(const QString &waitingFor);
    // Whether the screen has handed cloud services: the app without accounts has none.
    bool hasCloud() const;
    // The cloud services, when there are: those of an action that has begun.
    CloudServices &cloud() const;
    // Ends the action on this screen: the form comes back, as it was, with the message.
    void endAction(const QString &message);

private:
    void setBusy(bool busy);

    AccountServices *m_services = nullptr;
    QString m_password;
    bool m_passwordHidden = true;
    bool m_busy = false;
    QString m_busyLabel;
    QString m_passwordMessage;
};

} // namespace mensurio
