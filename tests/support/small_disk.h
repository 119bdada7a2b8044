#pragma once

// A small file system of the test's own, a tmpfs, which a test can fill up: a full disk without
// filling the machine's. Mounting one needs root (as the tests have in CI); elsewhere it is not
// mounted, and why() says why, for the test's skip message.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace mensurio::testing {

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = qint64 { 1 } << 20)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, options.constData())
            == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("a tmpfs cannot be mounted here (%1); it needs root")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    std::string why() const { return m_why.toStdString(); }
    QString filePath(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    // Takes every byte that is left, and gives them back.
    void fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size() && filler.flush()) { }
        // What the last block could not take, byte by byte.
        while (filler.write(block.constData(), 1) == 1 && filler.flush()) { }
    }
    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace mensurio::testing
