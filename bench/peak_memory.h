#pragma once

// The process's peak resident memory, read and started anew from /proc (Linux 4.0 and later):
// what a benchmark that measures one call in a process of its own reads around the call.

#include <QByteArray>
#include <QFile>

namespace mensurio::bench {

// A field of /proc/self/status in kibibytes, such as "VmHWM" (the peak resident memory).
inline qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak anew from the present resident memory.
inline bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace mensurio::bench
