/*
 * Converts between the typed JSON of Firestore fields and Qt variants, in both directions. Reading
 * goes from fieldsFromFirestore to valueFromFirestore, which picks a reader by the kind's name;
 * the map and array readers lead back to these, so nested values are handled by recursion. Writing
 * goes through fieldsToFirestore and valueToFirestore in the same way, choosing by the variant's
 * type. Both directions are all or nothing: one value that does not convert, however deep, empties
 * the whole result.
 */
#include "firestore_values.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <limits>

namespace mensurio {
namespace {

// Declared ahead because arrayFromFirestore calls it, while its own table of readers refers to
// arrayFromFirestore.
std::optional<QVariant> valueFromFirestore(const QJsonValue &typed);

std::optional<QVariant> arrayFromFirestore(const QJsonValue &array)
{
    // A missing "values" means an empty list, so {} is accepted and {"values": null} is not. The
    // isObject test matters because toObject turns a non-object into an empty object, which would
    // otherwise pass for an empty list.
    const QJsonValue values = array.toObject().value(QLatin1String("values"));
    if (!array.isObject() || !(values.isArray() || values.isUndefined()))
        return std::nullopt;
    QVariantList list;
    for (const auto &element : values.toArray()) {
        const auto value = valueFromFirestore(element);
        if (!value)
            return std::nullopt;
        list.append(*value);
    }
    return list;
}

std::optional<QVariant> mapFromFirestore(const QJsonValue &map)
{
    // As with arrays, {} is an empty map, but a "fields" that is present must be an object.
    const QJsonValue fields = map.toObject().value(QLatin1String("fields"));
    if (!map.isObject() || !(fields.isObject() || fields.isUndefined()))
        return std::nullopt;
    const auto values = fieldsFromFirestore(fields.toObject());
    return values ? std::optional<QVariant>(*values) : std::nullopt;
}

std::optional<QVariant> integerFromFirestore(const QJsonValue &integer)
{
    // toString is empty for anything but a JSON string, and toLongLong then leaves ok false: "3"
    // is read, the bare number 3 is refused. A text beyond the 64-bit range is refused too.
    bool ok = false;
    const qint64 number = integer.toString().toLongLong(&ok); // a text: JSON numbers lose digits
    return ok ? std::optional<QVariant>(number) : std::nullopt;
}

// A JSON number, or one of the texts JSON has no number for. (QString::toDouble reads "NaN"
// but not "Infinity".)
std::optional<QVariant> doubleFromFirestore(const QJsonValue &number)
{
    using limits = std::numeric_limits<double>;
    static const QHash<QString, double> special {
        { QStringLiteral("NaN"), limits::quiet_NaN() },
        { QStringLiteral("Infinity"), limits::infinity() },
        { QStringLiteral("-Infinity"), -limits::infinity() }
    };
    if (number.isDouble())
        return number.toDouble();
    // Just the three exact texts match. "1.5" as a text is refused, and so is null or a boolean,
    // whose toString is empty.
    if (const auto found = special.constFind(number.toString()); found != special.cend())
        return *found;
    return std::nullopt;
}

std::optional<QVariant> timestampFromFirestore(const QJsonValue &timestamp)
{
    const QDateTime moment = QDateTime::fromString(timestamp.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? std::optional<QVariant>(moment) : std::nullopt;
}

std::optional<QVariant> textFromFirestore(const QJsonValue &text)
{
    return text.isString() ? std::optional<QVariant>(text.toString()) : std::nullopt;
}

std::optional<QVariant> valueFromFirestore(const QJsonValue &typed)
{
    using Reader = std::optional<QVariant> (*)(const QJsonValue &);
    // The lookup checks the kind's name alone, so each reader must itself refuse a value of the
    // wrong JSON type.
    static const QHash<QString, Reader> readers {
        { QStringLiteral("stringValue"), textFromFirestore },
        { QStringLiteral("referenceValue"), textFromFirestore },
        { QStringLiteral("integerValue"), integerFromFirestore },
        { QStringLiteral("doubleValue"), doubleFromFirestore },
        { QStringLiteral("booleanValue"),
          [](const QJsonValue &flag) {
              return flag.isBool() ? std::optional<QVariant>(flag.toBool()) : std::nullopt;
          } },
        { QStringLiteral("nullValue"),
          [](const QJsonValue &nothing) {
              // The result is a valid QVariant holding nullptr, not an invalid one:
              // fieldsToFirestore treats an invalid variant as undefined, but writes this one back
              // as nullValue.
              return nothing.isNull() || nothing.toString() == QLatin1String("NULL_VALUE")
                  ? std::optional<QVariant>(QVariant::fromValue(nullptr))
                  : std::nullopt;
          } },
        { QStringLiteral("timestampValue"), timestampFromFirestore },
        { QStringLiteral("bytesValue"),
          [](const QJsonValue &bytes) {
              // Without the abort option, Qt skips illegal characters and returns altered bytes.
              // The isString test below is needed as well, since a non-text becomes "", which
              // decodes to empty bytes without an error.
              const auto decoded = QByteArray::fromBase64Encoding(
                  bytes.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
              return bytes.isString() && decoded ? std::optional<QVariant>(*decoded) : std::nullopt;
          } },
        { QStringLiteral("geoPointValue"),
          [](const QJsonValue &point) {
              return point.isObject() ? std::optional<QVariant>(point.toObject().toVariantMap())
                                      : std::nullopt;
          } },
        { QStringLiteral("mapValue"), mapFromFirestore },
        { QStringLiteral("arrayValue"), arrayFromFirestore },
    };
    const QJsonObject value = typed.toObject();
    // Exactly one kind is required. An empty object has no first entry, so the begin() calls below
    // rely on this check.
    if (!typed.isObject() || value.size() != 1)
        return std::nullopt;
    // For an unknown kind, value() returns a null pointer, which is tested before the call.
    const Reader reader = readers.value(value.begin().key());
    return reader != nullptr ? reader(value.begin().value()) : std::nullopt;
}

std::optional<QJsonObject> valueToFirestore(const QVariant &value, bool skipUndefined,
                                            QString *badField)
{
    // The match is on the exact stored type, with no conversion: a QVariantList is written as an
    // array, but a QStringList falls to the default and is refused.
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJsonObject { { QStringLiteral("stringValue"), value.toString() } };
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        // Sent as a text to keep every digit: 9007199254740993 would turn into 9007199254740992 as
        // a double.
        return QJsonObject { { QStringLiteral("integerValue"),
                               QString::number(value.toLongLong()) } };
    case QMetaType::Double:
        return QJsonObject { { QStringLiteral("doubleValue"), value.toDouble() } };
    case QMetaType::Bool:
        return QJsonObject { { QStringLiteral("booleanValue"), value.toBool() } };
    case QMetaType::Nullptr:
        return QJsonObject { { QStringLiteral("nullValue"), QJsonValue::Null } };
    case QMetaType::QDateTime:
        // Converted to UTC first so that the text ends in "Z"; a local time would be printed
        // without its offset. Noon at two hours ahead of UTC is sent as 10:00:00.000Z.
        return QJsonObject { { QStringLiteral("timestampValue"),
                               value.toDateTime().toUTC().toString(Qt::ISODateWithMs) } };
    case QMetaType::QVariantMap: {
        const auto fields = fieldsToFirestore(value.toMap(), skipUndefined, badField);
        if (!fields)
            return std::nullopt;
        return QJsonObject { { QStringLiteral("mapValue"),
                               QJsonObject { { QStringLiteral("fields"), *fields } } } };
    }
    case QMetaType::QVariantList: {
        QJsonArray values;
        // An undefined element makes the whole list fail even with skipUndefined set, because
        // leaving it out would shift the positions of those after it.
        for (const auto &element : value.toList()) {
            const auto typed = valueToFirestore(element, skipUndefined, badField);
            if (!typed)
                return std::nullopt;
            values.append(*typed);
        }
        return QJsonObject { { QStringLiteral("arrayValue"),
                               QJsonObject { { QStringLiteral("values"), values } } } };
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QVariantMap> fieldsFromFirestore(const QJsonObject &fields)
{
    QVariantMap map;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const auto value = valueFromFirestore(field.value());
        if (!value)
            return std::nullopt;
        map.insert(field.key(), *value);
    }
    return map;
}

std::optional<QJsonObject> fieldsToFirestore(const QVariantMap &fields, bool skipUndefined,
                                             QString *badField)
{
    QJsonObject typed;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // The flag is passed down, so undefined fields of nested maps are left out too.
        if (!field.value().isValid() && skipUndefined)
            continue;
        const auto value = valueToFirestore(field.value(), skipUndefined, badField);
        if (!value) {
            // The innermost field is named, because the recursion returns here first at the
            // deepest map: for {"a": {"b": undefined}} it reports "b", and "a" does not overwrite
            // it. A bad list element has no key, so the field holding the list is named. The
            // caller must pass an empty string, or its old text stays.
            if (badField != nullptr && badField->isEmpty())
                *badField = field.key();
            return std::nullopt;
        }
        typed.insert(field.key(), *value);
    }
    return typed;
}

} // namespace mensurio
