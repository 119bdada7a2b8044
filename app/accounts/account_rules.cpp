/*
 * Checks form fields by walking through their characters. The rule functions look for an empty
 * field first and for the pattern second, so a field gets one message at a time. Letters and
 * digits are compared with ASCII ranges, so those of other scripts do not count as such.
 */
#include "account_rules.h"

#include <algorithm>

namespace mensurio {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLocalPartCharacter(QChar c)
{
    // "+" to "/" is a range: + , - . /
    return isAsciiLetter(c) || isAsciiDigit(c) || (c >= u'+' && c <= u'/')
        || QStringView(u"!#$%&'=?^_`{|}~*").contains(c);
}

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// The index after the run of characters that pass the test, starting at from.
qsizetype skipWhile(const QString &text, qsizetype from, bool (*test)(QChar))
{
    while (from < text.size() && test(text[from]))
        ++from;
    return from;
}

bool matchesEmailPattern(const QString &email)
{
    const qsizetype at = skipWhile(email, 0, isLocalPartCharacter);
    // The size is compared before the character is read, as the run may have reached the end of
    // the text.
    if (at == 0 || at == email.size() || email[at] != u'@')
        return false;
    const qsizetype dot
        = skipWhile(email, at + 1, [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); });
    return dot > at + 1 && dot + 1 < email.size() && email[dot] == u'.'
        && isAsciiLetter(email[dot + 1]);
}

bool matchesPasswordPattern(const QString &password)
{
    const auto has
        = [&password](auto test) { return std::any_of(password.begin(), password.end(), test); };
    // "Passw0rd!" passes with 9 characters, a capital, small letters, a digit and "!"; "Password!"
    // fails for want of a digit.
    return password.size() >= 8 && !has(isLineTerminator)
        && has([](QChar c) { return c >= u'A' && c <= u'Z'; })
        && has([](QChar c) { return c >= u'a' && c <= u'z'; }) && has(isAsciiDigit)
        && has([](QChar c) { return QStringView(u"!@#$&*~").contains(c); });
}

} // namespace

QString emailRuleMessage(const QString &email)
{
    if (email.isEmpty())
        return QStringLiteral("Please input email address.");
    if (!matchesEmailPattern(email))
        return QStringLiteral("Please input a valid email address.");
    return {};
}

QString passwordPresenceMessage(const QString &password)
{
    return password.isEmpty() ? QStringLiteral("Please input password.") : QString();
}

QString passwordRuleMessage(const QString &password)
{
    // An empty password would fail the pattern too; asked first, it gets the shorter request
    // instead of the list of requirements.
    if (password.isEmpty())
        return passwordPresenceMessage(password);
    if (!matchesPasswordPattern(password))
        return QStringLiteral("Password must contain at least:\none uppercase, one lowercase, "
                              "\none digit and one special character. \nMinimum 8 characters is "
                              "required.");
    return {};
}

} // namespace mensurio
