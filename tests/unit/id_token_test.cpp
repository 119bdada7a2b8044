#include "services/id_token.h"
#include "services/token_lifetime.h"

#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

using namespace std::chrono_literals;

// Payloads in base64url without padding, as the services send them: {"alg":"none","typ":"JWT"},
// then the claims that each case names.
const QString header = "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.";

// Whose token it is and how long it is good for, as far as the token says; a text that is no
// token, or names no user or two, is none.
TEST(IdToken, ClaimsNameTheUserAndTheLifetime)
{
    struct Case
    {
        QString token;
        std::optional<QString> uid; // none: no claims
        std::optional<std::chrono::seconds> lifetime;
    };
    const std::vector<Case> cases = {
        // sub and user_id u1, iat 1700000000, exp an hour later
        { header
              + "eyJzdWIiOiJ1MSIsInVzZXJfaWQiOiJ1MSIsImlhdCI6MTcwMDAwMDAwMCwiZXhwIjoxNzAwMDAzNj"
                "AwfQ.sig",
          "u1", 3600s },
        // sub u1, a minute from iat to exp, no signature (as the emulator signs)
        { header + "eyJzdWIiOiJ1MSIsImlhdCI6MTcwMDAwMDAwMCwiZXhwIjoxNzAwMDAwMDYwfQ.", "u1", 60s },
        // sub u1, iat a text: no lifetime
        { header + "eyJzdWIiOiJ1MSIsImlhdCI6IjE3MDAwMDAwMDAiLCJleHAiOjE3MDAwMDM2MDB9.", "u1",
          std::nullopt },
        { header + "eyJzdWIiOiJ1MSIsInVzZXJfaWQiOiJ1MiJ9.", std::nullopt, {} }, // u1 and u2
        { header + "eyJ1c2VyX2lkIjoidTEifQ.", std::nullopt, {} }, // no sub
        { header + "e30.", std::nullopt, {} }, // {}
        { header + "not*base64.", std::nullopt, {} },
        { "a.b", std::nullopt, {} },
        { "", std::nullopt, {} },
    };
    for (const Case &token : cases) {
        const auto claims = claimsOf(token.token);
        ASSERT_EQ(claims.has_value(), token.uid.has_value()) << token.token.toStdString();
        if (claims) {
            EXPECT_EQ(claims->uid, *token.uid);
            EXPECT_EQ(claims->lifetime, token.lifetime) << token.token.toStdString();
        }
    }
}

// The token's own lifetime counts when it is shorter than the one the service gave, within the
// same bounds.
TEST(IdToken, TheShorterLifetimeSetsTheRefresh)
{
    EXPECT_EQ(refreshDelayFor("3600", 3600s), 55min);
    EXPECT_EQ(refreshDelayFor("3600", 1800s), 25min);
    EXPECT_EQ(refreshDelayFor("1800", 3600s), 25min);
    EXPECT_EQ(refreshDelayFor("3600", 1s), 30s);
    EXPECT_EQ(refreshDelayFor("soon", 600s), 5min);
}

} // namespace
} // namespace mensurio
