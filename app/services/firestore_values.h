#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <optional>

namespace mensurio {

// A document's fields as Firestore's REST API types them ({"stringValue": "x"},
// {"integerValue": "3"}, ...) and as the app reads them: a text stays a QString, an integer a
// qint64, a double a double, so that a caller can tell a text from a number. Nothing when a
// value is not in that form (one known kind, holding a JSON value of that kind's type): such
// fields are not Firestore's.
std::optional<QVariantMap> fieldsFromFirestore(const QJsonObject &fields);

// The typed form of each field. A field whose value is invalid (undefined) is left out when
// skipUndefined is set; otherwise it, like a value of a type Firestore has no form for, makes
// the result empty and names the field in *badField.
std::optional<QJsonObject> fieldsToFirestore(const QVariantMap &fields, bool skipUndefined,
                                             QString *badField);

} // namespace mensurio
