/*
 * Holds the password field's state and brackets each account action between beginAction(), which
 * sets busy, and endAction(), which clears it and emits the message.
 */
#include "password_form.h"

#include "services/cloud_services.h"

namespace mensurio {

PasswordForm::PasswordForm(QObject *parent) : QObject(parent) { }

void PasswordForm::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void PasswordForm::setServices(AccountServices *services)
{
    if (services == m_services)
        return;
    m_services = services;
    emit servicesChanged();
}

void PasswordForm::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

void PasswordForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

bool PasswordForm::beginAction(const QString &waitingFor)
{
    // Set before setBusy(), because busyChanged() also announces the label.
    m_busyLabel = waitingFor;
    setBusy(true);
    if (!hasCloud()) {
        endAction(
            QStringLiteral("Accounts are not available: the app started without its services."));
        return false;
    }
    return true;
}

bool PasswordForm::hasCloud() const
{
    return m_services != nullptr && m_services->cloud() != nullptr;
}

CloudServices &PasswordForm::cloud() const
{
    // Dereferences without a check: call it only after beginAction() has returned true or
    // hasCloud() has been tested.
    return *m_services->cloud();
}

void PasswordForm::endAction(const QString &message)
{
    // Busy ends first, so the form is back when the message is emitted.
    setBusy(false);
    emit transientMessage(message);
}

} // namespace mensurio
