/*
 * Checks the typed address and password, passes them to the screen's own action, and closes a
 * successful one by writing the local profile.
 */
#include "account_form.h"

#include "accounts/account_rules.h"

namespace mensurio {

AccountForm::AccountForm(QObject *parent) : PasswordForm(parent) { }

void AccountForm::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void AccountForm::submit()
{
    if (busy())
        return;
    // Both messages are set before validated is emitted, so one press shows what is wrong with
    // either field.
    m_emailMessage = emailRuleMessage(m_email);
    setPasswordMessage(passwordRuleMessage(password()));
    emit validated();
    if (!m_emailMessage.isEmpty() || !passwordMessage().isEmpty()) {
        emit transientMessage(
            QStringLiteral("Invalid info. Please check your username & password!"));
        return;
    }
    start(m_email, password());
}

bool AccountForm::checkEmailAlone()
{
    m_emailMessage = emailRuleMessage(m_email);
    // Removes a message left by an earlier submit, since the password plays no part here.
    setPasswordMessage({});
    emit validated();
    if (!m_emailMessage.isEmpty())
        emit transientMessage(m_emailMessage);
    return m_emailMessage.isEmpty();
}

void AccountForm::keepProfileAndFinish(const LocalProfile &profile, const QString &userEmail,
                                       const QString &failureText)
{
    // The texts are captured by value, because the write may complete after this call has
    // returned.
    writeLocalProfile(profile, this, [this, userEmail, failureText](const Result<Done> &written) {
        if (!written.ok()) {
            endAction(failureText.arg(written.error().toString()));
            return;
        }
        emit finished(userEmail);
    });
}

} // namespace mensurio
