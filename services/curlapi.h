#pragma once

// The calls made straight, without the compile-time type checks of curl.h's macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// libcurl, loaded when the first file is sent: the library and the many it brings with it would
// otherwise be loaded at every start of the program, for a member who may never upload.
struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_pause)(CURL* easy, int bitmask);
    void (*easy_cleanup)(CURL* easy);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_cleanup)(CURLM* multi);
};

// The library, loaded and initialised on the first call and kept for the rest of the run;
// nullptr when it cannot be.
const CurlApi* Curl();
