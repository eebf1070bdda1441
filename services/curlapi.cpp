#include "curlapi.h"

#include <QLibrary>

namespace {

template <class Function>
bool resolve(QLibrary& library, const char* name, Function*& target)
{
    target = reinterpret_cast<Function*>(library.resolve(name));
    return target != nullptr;
}

const CurlApi* load()
{
    static QLibrary library(QStringLiteral("curl"), 4);
    static CurlApi api;
    if (!library.load())
        return nullptr;
        // Each entry point is found under "curl_" and its member's name.
#define CURL_ENTRY(member) resolve(library, "curl_" #member, api.member)
    const bool complete = CURL_ENTRY(global_init) && CURL_ENTRY(easy_init) && CURL_ENTRY(easy_setopt)
        && CURL_ENTRY(easy_pause) && CURL_ENTRY(easy_cleanup) && CURL_ENTRY(easy_getinfo) && CURL_ENTRY(multi_init)
        && CURL_ENTRY(multi_setopt) && CURL_ENTRY(multi_add_handle) && CURL_ENTRY(multi_remove_handle)
        && CURL_ENTRY(multi_perform) && CURL_ENTRY(multi_socket_action) && CURL_ENTRY(multi_poll)
        && CURL_ENTRY(multi_info_read) && CURL_ENTRY(multi_cleanup);
#undef CURL_ENTRY
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &api;
}

} // namespace

const CurlApi* curlApi()
{
    static const CurlApi* const api = load();
    return api;
}
