#pragma once

#include "account_form.h"
#include "services/auth_client.h"

namespace mensurio {

// The sign-up screen's state: creates the account, writes its user document and the local
// profile with one time stamp, before a new converter screen takes the screen's place.
// The base is named in full: QML's type registration reads it as written.
class SignupState : public mensurio::AccountForm
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SignupState(QObject *parent = nullptr);

    // The sign-up action. A refused account, and any later step that fails, bring the form back
    // with a message, signed out; a result that arrives after the screen is gone is dropped. An
    // address in use whose account never got its document (a sign-up of these texts cut short,
    // or whose answer was lost and the request sent again) is finished instead.
    void signUpUser(const QString &email, const QString &password);

protected:
    void start(const QString &email, const QString &password) override;

private:
    void accountCreated(const User &user, const QString &email);
    // The address is in use: signs in with the two texts to see whether its account is one
    // whose sign-up never finished, and finishes it; otherwise the address is taken.
    void finishIfUnfinished(const QString &email, const QString &password,
                            const ServiceError &inUse);
};

} // namespace mensurio
