/*
 * Sends variant maps through fieldsToFirestore and back through fieldsFromFirestore, and feeds the
 * reader hand-written JSON for forms the writer would not produce. Both functions return an
 * optional, so a test asserts that it holds a value before looking inside. Type ids are compared
 * beside values, because QVariant converts between types on reading and would hide an integer that
 * came back as a double. A refusal covers the whole map: one bad field leaves no result at all.
 */
#include "services/firestore_values.h"
#include "support/qt_printers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mensurio {
namespace {

TEST(FirestoreValues, KeepEachFieldsTypeBothWays)
{
    const QVariantMap fields {
        { "email", QStringLiteral("ada@example.com") },
        { "count", qint64 { 9007199254740993 } }, // beyond a double's exact integers
        { "ratio", 0.5 },
        { "admin", false },
        { "nothing", QVariant::fromValue(nullptr) },
        { "when", QDateTime::fromString("2024-11-25T08:30:12.123Z", Qt::ISODateWithMs) },
        { "nested", QVariantMap { { "list", QVariantList { 1, "two" } } } },
    };
    QString badField;
    const auto typed = fieldsToFirestore(fields, false, &badField);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(typed->value("email").toObject().value("stringValue").toString(), "ada@example.com");
    // Integers travel as text: as a JSON number read into a double, 9007199254740993 would round
    // to 9007199254740992.
    EXPECT_EQ(typed->value("count").toObject().value("integerValue").toString(),
              "9007199254740993");

    const auto read = fieldsFromFirestore(*typed);
    ASSERT_TRUE(read.has_value());
    const QVariantMap &back = *read;
    EXPECT_EQ(back.value("email").typeId(), QMetaType::QString);
    EXPECT_EQ(back.value("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(back.value("count").toLongLong(), 9007199254740993);
    EXPECT_EQ(back.value("ratio").typeId(), QMetaType::Double);
    EXPECT_EQ(back.value("admin").typeId(), QMetaType::Bool);
    // A null keeps its own type here. An absent key would give an invalid QVariant with a
    // different type id, so this also shows that the key survived.
    EXPECT_EQ(back.value("nothing").typeId(), QMetaType::Nullptr);
    EXPECT_EQ(back.value("when").toDateTime(), fields.value("when").toDateTime());
    // The list went in with an int 1 and comes back with a qint64 1: the width of an integer is
    // not kept, only that it is one.
    EXPECT_EQ(back.value("nested").toMap().value("list").toList(),
              (QVariantList { qint64 { 1 }, QStringLiteral("two") }));
}

// Fields that are not in Firestore's typed form are not Firestore's: nothing is read from them.
TEST(FirestoreValues, FieldsNotInTheTypedFormReadAsNothing)
{
    // Each text is the JSON of one field: plain values, no type key or two, an unknown key,
    // content of the wrong JSON type, text that does not parse as its type, and faults nested in a
    // map or an array.
    const std::vector<const char *> refused = {
        R"("ada@example.com")",
        R"(42)",
        R"(null)",
        R"({})",
        R"({"stringValue":"x","integerValue":"1"})",
        R"({"textValue":"x"})",
        R"({"stringValue":5})",
        R"({"integerValue":"1.5"})",
        R"({"integerValue":3})",
        R"({"doubleValue":"half"})",
        R"({"booleanValue":"true"})",
        R"({"nullValue":0})",
        R"({"timestampValue":"yesterday"})",
        R"({"bytesValue":"not base64!"})",
        R"({"mapValue":{"fields":"x"}})",
        R"({"mapValue":{"fields":{"inner":"plain"}}})",
        R"({"arrayValue":{"values":[{"stringValue":"a"},"plain"]}})",
    };
    for (const char *value : refused) {
        const auto fields = QJsonDocument::fromJson(
                                QByteArray(R"({"id":{"stringValue":"u1"},"bad":)") + value + "}")
                                .object();
        // The good "id" stands beside the bad field, so a reader that merely dropped what it could
        // not read would return a map with one key and fail here.
        EXPECT_EQ(fieldsFromFirestore(fields), std::nullopt) << value;
    }
    // JSON has no literals for NaN and the infinities, so they come as strings under doubleValue.
    // A mapValue without "fields" and an arrayValue without "values" are empty containers, not
    // errors.
    const auto special = fieldsFromFirestore(
        QJsonDocument::fromJson(
            R"({"none":{"nullValue":"NULL_VALUE"},"nan":{"doubleValue":"NaN"},"inf":{"doubleValue":"Infinity"},"minusInf":{"doubleValue":"-Infinity"},"empty":{"mapValue":{}},"list":{"arrayValue":{}}})")
            .object());
    ASSERT_TRUE(special.has_value());
    EXPECT_EQ(special->value("none").typeId(), QMetaType::Nullptr);
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(special->value("nan").toDouble()));
    EXPECT_EQ(special->value("inf").toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(special->value("minusInf").toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(special->value("empty").toMap(), QVariantMap());
    EXPECT_EQ(special->value("list").toList(), QVariantList());
}

TEST(FirestoreValues, AnUndefinedValueIsRefusedUnlessSkipped)
{
    // QVariant() is invalid, which differs from the variant holding nullptr that the first test
    // converts without error.
    const QVariantMap fields { { "id", QStringLiteral("u1") }, { "missing", QVariant() } };
    QString badField;
    EXPECT_FALSE(fieldsToFirestore(fields, false, &badField).has_value());
    EXPECT_EQ(badField, "missing");

    // With skipping on, the key is left out of the result, and a null pointer is accepted for the
    // name of the bad field.
    const auto skipped = fieldsToFirestore(fields, true, nullptr);
    ASSERT_TRUE(skipped.has_value());
    EXPECT_EQ(skipped->keys(), QStringList { "id" });
}

} // namespace
} // namespace mensurio
