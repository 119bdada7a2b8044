// An error answer of any body and status: it becomes an error whose code is one a caller can
// compare, never empty and never more than lower-case letters, digits and "-".

#include "services/service_error.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkCode(const QString &code)
{
    if (code.isEmpty())
        std::abort();
    for (const QChar c : code) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    mensurio::HttpResponse response;
    response.status = 400 + (data[0] * 256 + data[1]) % 200; // an error status
    response.body
        = QByteArray(reinterpret_cast<const char *>(data) + 2, static_cast<qsizetype>(size - 2));
    checkCode(mensurio::authError(response).code);
    checkCode(mensurio::storeError(response).code);
    return 0;
}
