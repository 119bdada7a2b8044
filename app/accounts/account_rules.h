#pragma once

#include <QString>

namespace mensurio {

// The checks of the sign-in and sign-up forms. Each gives the message to show under its field,
// or an empty text when the field passes.

// An address passes when it starts with one or more of the ASCII letters, digits and
// . ! # $ % & ' * + , - / = ? ^ _ ` { | } ~, then "@", one or more ASCII letters or digits, a
// full stop and an ASCII letter. Anything may follow: only the start of the text is checked.
QString emailRuleMessage(const QString &email);

// A password passes with at least 8 UTF-16 code units, no line break, and at least one ASCII
// capital, one ASCII small letter, one digit and one of ! @ # $ & * ~.
QString passwordRuleMessage(const QString &password);

// The first part of that rule alone, for a password that is checked by the service only (the
// account's own, asked for again): it must not be empty.
QString passwordPresenceMessage(const QString &password);

} // namespace mensurio
