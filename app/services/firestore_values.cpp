#include "firestore_values.h"

#include <QDateTime>
#include <QJsonArray>

namespace mensurio {
namespace {

QVariant valueFromFirestore(const QJsonObject &value);

QVariantList arrayFromFirestore(const QJsonObject &array)
{
    QVariantList list;
    for (const auto &element : array.value(QLatin1String("values")).toArray())
        list.append(valueFromFirestore(element.toObject()));
    return list;
}

QVariant valueFromFirestore(const QJsonObject &value)
{
    if (value.contains(QLatin1String("stringValue")))
        return value.value(QLatin1String("stringValue")).toString();
    if (value.contains(QLatin1String("integerValue"))) // a decimal text: JSON numbers lose digits
        return value.value(QLatin1String("integerValue")).toString().toLongLong();
    if (value.contains(QLatin1String("doubleValue")))
        return value.value(QLatin1String("doubleValue")).toDouble();
    if (value.contains(QLatin1String("booleanValue")))
        return value.value(QLatin1String("booleanValue")).toBool();
    if (value.contains(QLatin1String("timestampValue")))
        return QDateTime::fromString(value.value(QLatin1String("timestampValue")).toString(),
                                     Qt::ISODateWithMs);
    if (value.contains(QLatin1String("mapValue")))
        return fieldsFromFirestore(value.value(QLatin1String("mapValue"))
                                       .toObject()
                                       .value(QLatin1String("fields"))
                                       .toObject());
    if (value.contains(QLatin1String("arrayValue")))
        return arrayFromFirestore(value.value(QLatin1String("arrayValue")).toObject());
    if (value.contains(QLatin1String("bytesValue")))
        return QByteArray::fromBase64(
            value.value(QLatin1String("bytesValue")).toString().toLatin1());
    if (value.contains(QLatin1String("referenceValue")))
        return value.value(QLatin1String("referenceValue")).toString();
    return QVariant::fromValue(nullptr); // nullValue
}

std::optional<QJsonObject> valueToFirestore(const QVariant &value, bool skipUndefined,
                                            QString *badField)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJsonObject { { QStringLiteral("stringValue"), value.toString() } };
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QJsonObject { { QStringLiteral("integerValue"),
                               QString::number(value.toLongLong()) } };
    case QMetaType::Double:
        return QJsonObject { { QStringLiteral("doubleValue"), value.toDouble() } };
    case QMetaType::Bool:
        return QJsonObject { { QStringLiteral("booleanValue"), value.toBool() } };
    case QMetaType::Nullptr:
        return QJsonObject { { QStringLiteral("nullValue"), QJsonValue::Null } };
    case QMetaType::QDateTime:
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

QVariantMap fieldsFromFirestore(const QJsonObject &fields)
{
    QVariantMap map;
    for (auto field = fields.begin(); field != fields.end(); ++field)
        map.insert(field.key(), valueFromFirestore(field.value().toObject()));
    return map;
}

std::optional<QJsonObject> fieldsToFirestore(const QVariantMap &fields, bool skipUndefined,
                                             QString *badField)
{
    QJsonObject typed;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        if (!field.value().isValid() && skipUndefined)
            continue;
        const auto value = valueToFirestore(field.value(), skipUndefined, badField);
        if (!value) {
            if (badField != nullptr && badField->isEmpty())
                *badField = field.key();
            return std::nullopt;
        }
        typed.insert(field.key(), *value);
    }
    return typed;
}

} // namespace mensurio
