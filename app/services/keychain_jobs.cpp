#include "keychain_jobs.h"

#ifndef Q_OS_MACOS
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#endif

namespace mensurio {
namespace {

#ifndef Q_OS_MACOS
// Beside the code of these services (the app's library, or a program that holds them itself):
// where the build puts the module and the package installs it.
QString modulePath()
{
    Dl_info found {};
    if (dladdr(reinterpret_cast<void *>(&KeychainJobs::get), &found) == 0
        || found.dli_fname == nullptr)
        return {};
    return QFileInfo(QString::fromLocal8Bit(found.dli_fname)).absolutePath()
        + QStringLiteral("/libmensurio-keychain.so");
}

KeychainJobs *load()
{
    QLibrary module(modulePath());
    // Never unloaded: jobs under way and the Secret Service's connection live in it.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry
        = reinterpret_cast<KeychainJobs *(*)()>(module.resolve("mensurioKeychainJobs"));
    if (entry == nullptr) {
        qWarning().noquote() << "The keychain cannot be used:" << module.errorString();
        return nullptr;
    }
    return entry();
}
#endif

} // namespace

KeychainJobs *KeychainJobs::get()
{
#ifdef Q_OS_MACOS
    // The Keychain's framework loads with AppKit in any case.
    return mensurioKeychainJobs();
#else
    static KeychainJobs *const loaded = load();
    return loaded;
#endif
}

} // namespace mensurio
