/*
 * Checks the typed e-mail and password, hands them to the screen's own action, and carries an
 * action that has signed in to its end. The later steps form a chain: the user document is read or
 * written in the store, then the profile is written on the device, then finished() is emitted.
 * Each step starts from the completion of the one before it. A step that fails goes through
 * failAfterSignIn() and stops the chain.
 */
#include "account_form.h"

#include "accounts/account_rules.h"
#include "accounts/time_stamp.h"
#include "deletion/pending_deletion.h"

namespace mensurio {

AccountForm::AccountForm(QObject *parent) : PasswordForm(parent) { }

void AccountForm::setEmail(const QString &email)
{
    // Setting the same text again emits nothing. LoginState withdraws its offer to delete an
    // account on emailChanged(), so the signal must mean a real change.
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void AccountForm::submit()
{
    if (busy())
        return;
    m_emailMessage = emailRuleMessage(m_email);
    setPasswordMessage(passwordRuleMessage(password()));
    // Emitted once both messages are set, since the two message properties share this signal.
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
    // A message left by an earlier submit() would otherwise stay under a field that this action
    // does not use.
    setPasswordMessage({});
    emit validated();
    if (!m_emailMessage.isEmpty())
        emit transientMessage(m_emailMessage);
    return m_emailMessage.isEmpty();
}

void AccountForm::readDocument(const QString &uid,
                               std::function<void(const DocumentSnapshot &)> read)
{
    cloud()
        .store()
        .collection(QStringLiteral("users"))
        .doc(uid)
        .get(this, [this, read = std::move(read)](const Result<DocumentSnapshot> &result) {
            if (!result.ok()) {
                failAfterSignIn(QStringLiteral("Your profile could not be loaded: %1")
                                    .arg(result.error().toString()));
            } else if (!result.value().exists && result.value().fromCache) {
                // Only the service can say that there is no document: the device's copy may be
                // older than the document.
                failAfterSignIn(QStringLiteral("Your profile could not be loaded: the "
                                               "service cannot be reached."));
            } else {
                // A document the service says is missing also gets here, with exists false, so
                // read has to handle that case.
                read(result.value());
            }
        });
}

void AccountForm::writeDocumentAndFinish(const LocalProfile &profile, const QString &failureText)
{
    const QVariantMap document {
        { QStringLiteral("id"), profile.id },
        { QStringLiteral("email"), profile.email },
        { QStringLiteral("username"), profile.username },
        { QStringLiteral("createdAt"), profile.createdAt },
    };
    cloud()
        .store()
        .collection(QStringLiteral("users"))
        .doc(profile.id)
        .set(document, this, [this, profile, failureText](const Result<Done> &stored) {
            // The device's copy is written only after the store has accepted the document; a
            // refused write leaves the local profile as it was.
            if (!stored.ok()) {
                failAfterSignIn(failureText.arg(stored.error().toString()));
                return;
            }
            // The address the document now holds, as the resume refresh would show it.
            keepProfileAndFinish(profile, profile.email, failureText);
        });
}

void AccountForm::completeUnfinishedAccount(const User &user, const QString &email)
{
    cloud().auth().reload(this, [this, user, email](const Result<AccountDetails> &account) {
        if (!account.ok()) {
            failAfterSignIn(QStringLiteral("Your profile could not be made: %1")
                                .arg(account.error().toString()));
            return;
        }
        const auto createdAt = account.value().createdAt;
        // The username is the text before the first "@": "ann@host" gives "ann". Without a
        // creation time from the service, the current time stands in.
        writeDocumentAndFinish({ user.uid, email, email.section(u'@', 0, 0),
                                 createdAt ? timeStampText(*createdAt) : currentTimeStampText() },
                               QStringLiteral("Your profile could not be saved: %1"));
    });
}

void AccountForm::keepProfileAndFinish(const LocalProfile &profile, const QString &userEmail,
                                       const QString &failureText)
{
    writeLocalProfile(
        profile, this,
        [this, uid = profile.id, userEmail, failureText](const Result<Done> &written) {
            if (!written.ok()) {
                failAfterSignIn(failureText.arg(written.error().toString()));
                return;
            }
            // Reached only with the profile on the device; a failed write has already signed out
            // and returned above.
            cloud().auth().confirmSession();
            // Signing in to an account whose deletion was under way keeps it.
            if (const auto deletion = PendingDeletion::read(); deletion && deletion->uid == uid)
                PendingDeletion::clear();
            // Success does not call endAction(), so a form made busy by beginAction() stays busy
            // until the new screen replaces it.
            emit finished(userEmail);
        });
}

void AccountForm::failAfterSignIn(const QString &message)
{
    cloud().auth().signOut();
    endAction(message);
}

} // namespace mensurio
