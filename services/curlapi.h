#pragma once

// The calls made straight, without the compile-time type checks of curl.h's macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// libcurl, loaded when the first file is sent or the first request goes to the service: the
// library and the many it brings with it would otherwise be loaded at every start of the program.
struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_pause)(CURL* easy, int bitmask);
    void (*easy_cleanup)(CURL* easy);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    CURLM* (*multi_init)();
    CURLMcode (*multi_setopt)(CURLM* multi, CURLMoption option, ...);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_socket_action)(CURLM* multi, curl_socket_t socket, int events, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_cleanup)(CURLM* multi);
};

// The library, loaded and initialised on the first call and kept for the rest of the run;
// nullptr when it cannot be.
const CurlApi* curlApi();
