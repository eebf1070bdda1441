// One check per PELMOR_CHECK: the first gives every kind of argument as libcurl reads it and must
// compile; each other gives one of another type and must not.
#include "curloptions.h"

void check(CURL* easy, CURLM* multi)
{
#if PELMOR_CHECK == 0
    long code = 0;
    char* type = nullptr;
    setOption<CURLOPT_TIMEOUT_MS>(easy, 5); // an int, passed on as the long libcurl reads
    setOption<CURLOPT_MAXFILESIZE_LARGE>(easy, 5);
    setOption<CURLOPT_URL>(easy, "http://127.0.0.1/");
    setOption<CURLOPT_FTPPORT>(easy, nullptr);
    setOption<CURLOPT_WRITEFUNCTION>(
        easy, +[](char*, size_t, size_t count, void*) { return count; });
    setOption<CURLOPT_WRITEDATA>(easy, &code);
    setOption<CURLMOPT_TIMERFUNCTION>(
        multi, +[](CURLM*, long, void*) { return 0; });
    getInfo<CURLINFO_RESPONSE_CODE>(easy, &code);
    getInfo<CURLINFO_CONTENT_TYPE>(easy, &type);
#elif PELMOR_CHECK == 1
    setOption<CURLOPT_URL>(easy, 5L);
#elif PELMOR_CHECK == 2
    setOption<CURLOPT_TIMEOUT_MS>(easy, "5");
#elif PELMOR_CHECK == 3
    setOption<CURLOPT_WRITEFUNCTION>(
        easy, +[](char*, size_t, size_t, char*) -> size_t { return 0; });
#elif PELMOR_CHECK == 4
    setOption<CURLMOPT_TIMERFUNCTION>(
        multi, +[](CURL*, curl_socket_t, int, void*, void*) { return 0; });
#elif PELMOR_CHECK == 5
    int code = 0;
    getInfo<CURLINFO_RESPONSE_CODE>(easy, &code);
#elif PELMOR_CHECK == 6
    setOption<CURLOPT_POSTFIELDS>(easy, "a=b");
#endif
    (void)easy;
    (void)multi;
}
