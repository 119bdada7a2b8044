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

CloudServices *PasswordForm::beginAction(const QString &waitingFor)
{
    m_busyLabel = waitingFor;
    setBusy(true);
    CloudServices *cloud = CloudServices::current();
    if (cloud == nullptr)
        endAction(
            QStringLiteral("Accounts are not available: the app started without its services."));
    return cloud;
}

void PasswordForm::endAction(const QString &message)
{
    setBusy(false);
    emit transientMessage(message);
}

} // namespace mensurio
