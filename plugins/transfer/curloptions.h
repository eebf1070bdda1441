#pragma once

#include <curl/curl.h>
#include <type_traits>

// libcurl takes every option's argument through "...", and curl.h checks those arguments at
// compile time only in C. Here each option is given the type libcurl reads it as: an argument of
// another type is converted to it, or does not compile. Numbers and sizes take their type from
// the option's number; each text, pointer and callback option is named below before it is used.

namespace curlopt {

// An option whose argument type is not named below.
struct Unnamed { };

// By the option's number: its kind.
template <long kind>
struct Kind {
    using Type = Unnamed;
};
template <>
struct Kind<CURLOPTTYPE_LONG> {
    using Type = long;
};
template <>
struct Kind<CURLOPTTYPE_OFF_T> {
    using Type = curl_off_t;
};

template <auto option>
struct Argument : Kind<static_cast<long>(option) / 10000 * 10000> {
};

#define PELMOR_CURL_ARGUMENT(option, type)                                                                             \
    template <>                                                                                                        \
    struct Argument<option> {                                                                                          \
        using Type = type;                                                                                             \
    }

PELMOR_CURL_ARGUMENT(CURLOPT_URL, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_PROTOCOLS_STR, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_REDIR_PROTOCOLS_STR, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_PROXY, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_USERAGENT, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_ACCEPT_ENCODING, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_USERNAME, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_PASSWORD, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_FTPPORT, const char*);
PELMOR_CURL_ARGUMENT(CURLOPT_WRITEFUNCTION, curl_write_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_WRITEDATA, void*);
PELMOR_CURL_ARGUMENT(CURLOPT_READFUNCTION, curl_read_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_READDATA, void*);
PELMOR_CURL_ARGUMENT(CURLOPT_XFERINFOFUNCTION, curl_xferinfo_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_XFERINFODATA, void*);
PELMOR_CURL_ARGUMENT(CURLOPT_SOCKOPTFUNCTION, curl_sockopt_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_SOCKOPTDATA, void*);
PELMOR_CURL_ARGUMENT(CURLOPT_CLOSESOCKETFUNCTION, curl_closesocket_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_CLOSESOCKETDATA, void*);
PELMOR_CURL_ARGUMENT(CURLOPT_PREREQFUNCTION, curl_prereq_callback);
PELMOR_CURL_ARGUMENT(CURLOPT_PREREQDATA, void*);
PELMOR_CURL_ARGUMENT(CURLMOPT_SOCKETFUNCTION, curl_socket_callback);
PELMOR_CURL_ARGUMENT(CURLMOPT_SOCKETDATA, void*);
PELMOR_CURL_ARGUMENT(CURLMOPT_TIMERFUNCTION, curl_multi_timer_callback);
PELMOR_CURL_ARGUMENT(CURLMOPT_TIMERDATA, void*);

#undef PELMOR_CURL_ARGUMENT

// What curl_easy_getinfo writes, by the kind in the info's number.
template <long kind>
struct Info {
    using Type = Unnamed;
};
template <>
struct Info<CURLINFO_STRING> {
    using Type = char*;
};
template <>
struct Info<CURLINFO_LONG> {
    using Type = long;
};
template <>
struct Info<CURLINFO_OFF_T> {
    using Type = curl_off_t;
};

} // namespace curlopt

template <CURLoption option, class Value>
CURLcode setOption(CURL* easy, Value value)
{
    using Wanted = typename curlopt::Argument<option>::Type;
    static_assert(!std::is_same_v<Wanted, curlopt::Unnamed>, "name the type of this option's argument first");
    static_assert(std::is_convertible_v<Value, Wanted>, "libcurl reads this option as another type");
    return curl_easy_setopt(easy, option, static_cast<Wanted>(value));
}

template <CURLMoption option, class Value>
CURLMcode setOption(CURLM* multi, Value value)
{
    using Wanted = typename curlopt::Argument<option>::Type;
    static_assert(!std::is_same_v<Wanted, curlopt::Unnamed>, "name the type of this option's argument first");
    static_assert(std::is_convertible_v<Value, Wanted>, "libcurl reads this option as another type");
    return curl_multi_setopt(multi, option, static_cast<Wanted>(value));
}

template <CURLINFO info, class Value>
CURLcode getInfo(CURL* easy, Value* out)
{
    using Wanted = typename curlopt::Info<(info & CURLINFO_TYPEMASK)>::Type;
    static_assert(std::is_same_v<Value, Wanted>, "libcurl writes this information as another type");
    return curl_easy_getinfo(easy, info, out);
}
