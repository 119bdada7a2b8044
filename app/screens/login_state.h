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

public:
    explicit LoginState(QObject *parent = nullptr);

    // The sign-in action. A refused sign-in, and any later step that fails, bring the form back
    // with a message, signed out; a result that arrives after the screen is gone is dropped. An
    // account without its document gets it, as its sign-up would have written it.
    void logInUser(const QString &email, const QString &password);
    // "Forgot password?": checks the e-mail field, then asks the service to send the address an
    // e-mail that resets its password, busy as for a sign-in.
    Q_INVOKABLE void sendPasswordReset();

protected:
    void start(const QString &email, const QString &password) override;

private:
    void documentRead(CloudServices &cloud, const DocumentSnapshot &document, const User &user,
                      const QString &email);
};

} // namespace mensurio
