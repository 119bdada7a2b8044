#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mensurio {
namespace {

constexpr QFile::Permissions folderPermissions
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions filePermissions = QFile::ReadOwner | QFile::WriteOwner;

// Takes from the group and from others whatever they may do with the path.
bool narrow(const QString &path)
{
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions present = QFile::permissions(path);
    return !(present & others) || QFile::setPermissions(path, present & ~others);
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent != folder && !QFileInfo::exists(parent) && !makePrivateFolder(parent))
            return false;
        // Created with its permissions, so that it is never open to others, not even briefly.
        if (!QDir().mkdir(folder, folderPermissions) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(folder).isDir() && narrow(folder);
}

bool makePrivateFile(const QString &path)
{
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, filePermissions)
        && !file.exists())
        return false;
    return narrow(path);
}

} // namespace mensurio
