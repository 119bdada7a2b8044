#include "accounts/account_rules.h"
#include "accounts/time_stamp.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

namespace mensurio {
namespace {

const QString invalidEmail = "Please input a valid email address.";
const QString weakPassword = "Password must contain at least:\none uppercase, one lowercase, \none "
                             "digit and one special character. \nMinimum 8 characters is required.";

TEST(AccountRules, EmailPattern)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "", "Please input email address." },
        { "ada@example.com", "" },
        { "a.b+c,d-e/f!#$%&'*=?^_`{|}~@x1.io", "" }, // every character of the first part
        { " ada@example.com", invalidEmail }, // a blank before
        { "ada@example.com and more", "" }, // anything after a valid address
        { "ada@mail.example.com", "" }, // several labels
        { "ada@my-host.com", invalidEmail }, // a hyphen before the first full stop
        { "ada@example", invalidEmail },
        { "ada@example.", invalidEmail },
        { "ada@.com", invalidEmail },
        { "@example.com", invalidEmail },
        { "ada(at)example.com", invalidEmail },
        { "ad\u00e9@example.com", invalidEmail }, // not ASCII
        { "ada@exa\u00e9mple.com", invalidEmail },
    };
    for (const auto &[email, message] : cases)
        EXPECT_EQ(emailRuleMessage(email), message) << email.toStdString();
}

TEST(AccountRules, PasswordPattern)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "", "Please input password." },
        { "Secret1!", "" },
        { "Secret1%", weakPassword }, // "%" is not one of the special characters
        { "Secre1!", weakPassword }, // seven characters
        { "secret1!", weakPassword }, // no capital
        { "SECRET1!", weakPassword }, // no small letter
        { "Secretx!", weakPassword }, // no digit
        { "Secret1!\n", weakPassword }, // a line break
        { "Secret1!\r", weakPassword },
        { QString::fromUtf16(u"S1!a\U0001F600\U0001F600"), "" }, // 8 code units of which 4 in pairs
        { QString::fromUtf16(u"S1!\U0001F600\U0001F600"), weakPassword }, // no small letter
        { QString::fromUtf16(u"S1!a\U0001F600x"), weakPassword }, // 7 code units
        { "Ab1~Ab1~Ab1~", "" },
    };
    for (const auto &[password, message] : cases)
        EXPECT_EQ(passwordRuleMessage(password), message) << password.toStdString();
}

TEST(TimeStamp, MillisecondsAlwaysMicrosecondsWhenNotZero)
{
    using namespace std::chrono;
    const auto moment = sys_days(2024y / 11 / 25) + 8h + 30min + 12s;
    EXPECT_EQ(timeStampText(moment + 123456us), "2024-11-25T08:30:12.123456Z");
    EXPECT_EQ(timeStampText(moment + 123000us), "2024-11-25T08:30:12.123Z");
    EXPECT_EQ(timeStampText(moment + 7us), "2024-11-25T08:30:12.000007Z");
    EXPECT_EQ(timeStampText(sys_days(1999y / 1 / 1) + 0us), "1999-01-01T00:00:00.000Z");
    EXPECT_TRUE(currentTimeStampText().endsWith('Z'));
}

} // namespace
} // namespace mensurio
