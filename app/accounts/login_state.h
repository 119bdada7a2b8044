#pragma once

#include "account_form.h"
#include "services/document_store.h"

namespace mensurio {

// The sign-in screen's state: signs in, reads the user's document and copies the profile into
// the preferences store before a new converter screen takes the screen's place.
// The base is named in full: QML's type registration reads it as written.
class LoginState : public mensurio::AccountForm
{
    Q_OBJECT
    QML_ELEMENT

    // An account that signed in but whose document the app cannot show (a field missing or not a
    // text, as another program or an administrator may leave it): nothing could use it, so the
    // screen offers to delete it. Empty while there is no such offer; it ends with a new action
    // or another address.
    Q_PROPERTY(QString unusableUid READ unusableUid NOTIFY unusableAccountChanged FINAL)
    Q_PROPERTY(QString unusableEmail READ unusableEmail NOTIFY unusableAccountChanged FINAL)

public:
    explicit LoginState(QObject *parent = nullptr);

    const QString &unusableUid() const { return m_unusableUid; }
    const QString &unusableEmail() const { return m_unusableEmail; }

    // The sign-in action. A refused sign-in, and any later step that fails, bring the form back
    // with a message, signed out; a result that arrives after the screen is gone is dropped. An
    // account without its document gets it, as its sign-up would have written it; one whose
    // document cannot be shown is offered for deletion.
    void logInUser(const QString &email, const QString &password);
    // "Forgot password?": checks the e-mail field, then asks the service to send the address an
    // e-mail that resets its password, busy as for a sign-in.
    Q_INVOKABLE void sendPasswordReset();

signals:
    void unusableAccountChanged();

protected:
    void start(const QString &email, const QString &password) override;

private:
    void documentRead(const DocumentSnapshot &document, const User &user, const QString &email);
    void setUnusableAccount(const QString &uid, const QString &email);

    QString m_unusableUid;
    QString m_unusableEmail;
};

} // namespace mensurio
