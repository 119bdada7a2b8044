// An ID token of any content, as a server that is not the service may answer one: its claims are
// read or it is none, without a crash, and a lifetime it states is a positive one.

#include "services/id_token.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto claims = mensurio::claimsOf(
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (claims && (claims->uid.isEmpty() || (claims->lifetime && claims->lifetime->count() <= 0)))
        std::abort();
    return 0;
}
