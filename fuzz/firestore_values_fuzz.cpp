// A document's fields as a server may answer them: they read as Firestore's typed values or as
// nothing, at any depth.

#include "services/firestore_values.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto document = QJsonDocument::fromJson(QByteArray::fromRawData(
        reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (document.isObject())
        mensurio::fieldsFromFirestore(document.object());
    return 0;
}
