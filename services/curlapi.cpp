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
    const bool complete = resolve(library, "curl_global_init", api.global_init)
                          && resolve(library, "curl_easy_init", api.easy_init)
                          && resolve(library, "curl_easy_setopt", api.easy_setopt)
                          && resolve(library, "curl_easy_pause", api.easy_pause)
                          && resolve(library, "curl_easy_cleanup", api.easy_cleanup)
                          && resolve(library, "curl_easy_getinfo", api.easy_getinfo)
                          && resolve(library, "curl_multi_init", api.multi_init)
                          && resolve(library, "curl_multi_setopt", api.multi_setopt)
                          && resolve(library, "curl_multi_add_handle", api.multi_add_handle)
                          && resolve(library, "curl_multi_remove_handle", api.multi_remove_handle)
                          && resolve(library, "curl_multi_perform", api.multi_perform)
                          && resolve(library, "curl_multi_socket_action", api.multi_socket_action)
                          && resolve(library, "curl_multi_poll", api.multi_poll)
                          && resolve(library, "curl_multi_info_read", api.multi_info_read)
                          && resolve(library, "curl_multi_cleanup", api.multi_cleanup);
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &api;
}

} // namespace

const CurlApi* Curl()
{
    static const CurlApi* const api = load();
    return api;
}
