#pragma once

// Whether a library is loaded in this process: what a test of what start-up spares asks.

#include <cstring>
#include <link.h>

namespace mensurio::testing {

// Whether a library whose file name begins with the name is loaded in this process.
inline bool loaded(const char *name)
{
    return dl_iterate_phdr(
               [](dl_phdr_info *library, size_t, void *wanted) {
                   const char *slash = std::strrchr(library->dlpi_name, '/');
                   const char *file = slash ? slash + 1 : library->dlpi_name;
                   const char *prefix = static_cast<const char *>(wanted);
                   return std::strncmp(file, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
               },
               const_cast<char *>(name))
        != 0;
}

} // namespace mensurio::testing
