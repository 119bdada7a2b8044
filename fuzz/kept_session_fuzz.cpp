// A keychain entry of any content, as another program or a damaged store may leave it: it is a
// session or none, and a session reads back from its own entry as itself.

#include "services/session_keeper.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto entry = mensurio::SessionKeeper::decode(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (entry && mensurio::SessionKeeper::decode(mensurio::SessionKeeper::encode(*entry)) != entry)
        std::abort();
    return 0;
}
