#pragma once

#include <QString>

namespace mensurio {

// Whether a host, as QUrl gives it, is this machine: "localhost", an address of 127.0.0.0/8, ::1,
// or an IPv4-mapped loopback address, however the URL spelled it (QUrl writes them all alike).
bool isLoopbackHost(const QString &host);

} // namespace mensurio
