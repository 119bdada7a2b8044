#include "curl_library.h"

#include <QDebug>
#include <QLibrary>

namespace mensurio {
namespace {

// Where the system keeps it: libcurl.so.4 on Linux (the OpenSSL build; the GnuTLS one has another
// name), libcurl.4.dylib on macOS.
constexpr int curlSoVersion = 4;
// CURLOPT_PROTOCOLS_STR and the other options the client sets, as the headers it is built with
// name them; an older library at run time would refuse them one by one.
constexpr unsigned int oldestVersion = LIBCURL_VERSION_NUM;

template<typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

bool resolveAll(QLibrary &library, CurlLibrary &curl)
{
    return resolve(library, "curl_global_init", curl.global_init)
        && resolve(library, "curl_version_info", curl.version_info)
        && resolve(library, "curl_easy_init", curl.easy_init)
        && resolve(library, "curl_easy_cleanup", curl.easy_cleanup)
        && resolve(library, "curl_easy_setopt", curl.easy_setopt)
        && resolve(library, "curl_easy_getinfo", curl.easy_getinfo)
        && resolve(library, "curl_easy_strerror", curl.easy_strerror)
        && resolve(library, "curl_slist_append", curl.slist_append)
        && resolve(library, "curl_slist_free_all", curl.slist_free_all)
        && resolve(library, "curl_multi_init", curl.multi_init)
        && resolve(library, "curl_multi_cleanup", curl.multi_cleanup)
        && resolve(library, "curl_multi_add_handle", curl.multi_add_handle)
        && resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle)
        && resolve(library, "curl_multi_perform", curl.multi_perform)
        && resolve(library, "curl_multi_poll", curl.multi_poll)
        && resolve(library, "curl_multi_wakeup", curl.multi_wakeup)
        && resolve(library, "curl_multi_info_read", curl.multi_info_read);
}

const CurlLibrary *load()
{
    static CurlLibrary curl {};
    QLibrary library(QStringLiteral("curl"), curlSoVersion);
    // Never unloaded: its handles and its global state live as long as the process.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        qWarning().noquote() << "HTTP cannot be used: libcurl cannot be loaded:"
                             << library.errorString();
        return nullptr;
    }
    if (!resolveAll(library, curl)) {
        qWarning().noquote() << "HTTP cannot be used:" << library.fileName()
                             << "lacks a function of libcurl's";
        return nullptr;
    }
    if (curl.version_info(CURLVERSION_NOW)->version_num < oldestVersion) {
        qWarning().noquote() << "HTTP cannot be used: libcurl"
                             << curl.version_info(CURLVERSION_NOW)->version << "is older than"
                             << LIBCURL_VERSION;
        return nullptr;
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qWarning("HTTP cannot be used: libcurl does not start");
        return nullptr;
    }
    return &curl;
}

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    static const CurlLibrary *const loaded = load();
    return loaded;
}

} // namespace mensurio
