/*
 * Checks the sentences shown to a user when signing in, signing up or asking for a password reset
 * fails. Each test runs a table through one message function, pairing an error or result with the
 * exact text expected. Sign-in and reset name the service and code in brackets when they have no
 * sentence for an error, while sign-up can answer with an empty text.
 */
#include "accounts/account_messages.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

// The message is the same for each code, so a row shows at once whether the function used its own
// sentence or passed the service's words on.
ServiceError auth(const QString &code)
{
    return { ServiceError::authService, code, "The service's own words." };
}

TEST(AccountMessages, SignInSaysWhatTheServiceRefused)
{
    const std::vector<std::pair<ServiceError, QString>> cases = {
        { auth("user-not-found"), "No user found for that email." },
        { auth("wrong-password"), "Wrong password provided for that user." },
        { auth("invalid-credential"), "Invalid credential, please check your username/password." },
        { auth("network-request-failed"),
          "[auth/network-request-failed] The service's own words." },
        { auth("user-disabled"), "[auth/user-disabled] The service's own words." },
        // Only the authentication service's codes have sentences of their own.
        { { ServiceError::storeService, "user-not-found", "Gone." },
          "[firestore/user-not-found] Gone." },
    };
    for (const auto &[error, message] : cases)
        EXPECT_EQ(signInFailureMessage(error), message) << error.code.toStdString();
}

TEST(AccountMessages, SignUpSaysWhatTheServiceRefusedOrWhyItWasNotReachedOrNothing)
{
    // An empty text means sign-up has nothing to say for that code. A network failure passes the
    // service's words on without the bracketed code that sign-in puts before them.
    const std::vector<std::pair<ServiceError, QString>> cases = {
        { auth("weak-password"), "The password provided is too weak." },
        { auth("email-already-in-use"), "The account already exists. Kindly login." },
        { auth("invalid-email"), "" },
        { auth("network-request-failed"), "The service's own words." },
        { auth("wrong-password"), "" },
    };
    for (const auto &[error, message] : cases)
        EXPECT_EQ(signUpFailureMessage(error), message) << error.code.toStdString();
}

// It never tells whether the address has an account.
TEST(AccountMessages, APasswordResetNeverSaysWhetherTheAddressHasAnAccount)
{
    const QString onItsWay
        = "If an account exists for that address, an e-mail to reset its password is on its way.";
    // Success and "user-not-found" must give the same text, or the answer would reveal which
    // addresses have accounts. The same code from the store service is reported as it is.
    const std::vector<std::pair<Result<Done>, QString>> cases = {
        { Done {}, onItsWay },
        { auth("user-not-found"), onItsWay },
        { ServiceError { ServiceError::authService, "network-request-failed",
                         "The account service did not answer in time." },
          "The e-mail could not be asked for. The account service did not answer in time. Please "
          "try again." },
        { auth("too-many-requests"), "Too many requests for now. Please try again later." },
        { auth("invalid-email"), "[auth/invalid-email] The service's own words." },
        { ServiceError { ServiceError::storeService, "user-not-found", "Gone." },
          "[firestore/user-not-found] Gone." },
    };
    for (const auto &[sent, message] : cases)
        EXPECT_EQ(passwordResetMessage(sent), message)
            << (sent.ok() ? "sent" : sent.error().code.toStdString());
}

} // namespace
} // namespace mensurio
