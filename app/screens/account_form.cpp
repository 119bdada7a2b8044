#include "account_form.h"

#include "accounts/account_rules.h"
#include "services/cloud_services.h"

namespace mensurio {

AccountForm::AccountForm(QObject *parent) : QObject(parent) { }

void AccountForm::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void AccountForm::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void AccountForm::submit()
{
    if (m_busy)
        return;
    m_emailMessage = emailRuleMessage(m_email);
    m_passwordMessage = passwordRuleMessage(m_password);
    emit validated();
    if (!m_emailMessage.isEmpty() || !m_passwordMessage.isEmpty()) {
        emit transientMessage(
            QStringLiteral("Invalid info. Please check your username & password!"));
        return;
    }
    start(m_email, m_password);
}

void AccountForm::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

void AccountForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AccountForm::fail(const QString &message)
{
    setBusy(false);
    emit transientMessage(message);
}

void AccountForm::keepProfileAndFinish(const LocalProfile &profile, const QString &failureText)
{
    writeLocalProfile(profile, this, [this, failureText](const Result<Done> &written) {
        if (!written.ok()) {
            fail(failureText.arg(written.error().toString()));
            return;
        }
        emit finished();
    });
}

CloudServices *AccountForm::beginAction()
{
    setBusy(true);
    CloudServices *cloud = CloudServices::current();
    if (cloud == nullptr)
        fail(QStringLiteral("Accounts are not available: the app started without its services."));
    return cloud;
}

} // namespace mensurio
