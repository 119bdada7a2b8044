#pragma once

#include <curl/curl.h>

namespace mensurio {

// libcurl, loaded at the first request rather than with the program: the library and the
// nineteen others it brings (TLS libraries among them, which set themselves up as they load)
// would add 7 MiB and a seventh to the start-up of a window that makes no request before the
// person asks it to.
// Only the functions the HTTP client calls, with curl's own signatures.
struct CurlLibrary
{
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_version_info) version_info;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;

    // The library, loaded and set up by the first call, on any thread; nullptr when it cannot be
    // (it is missing, too old, or refuses to start), and then the reason is logged once.
    static const CurlLibrary *get();
};

} // namespace mensurio
