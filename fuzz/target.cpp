// One libFuzzer target: PELMOR_FUZZ_ENTRY names the entry point it drives.
#include "entries.h"

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Each input runs on a thread with a small stack: recursion that grows with the input then
// overflows within the lengths fuzzed, not only at the sizes of a real file.
constexpr size_t kStackSize = 128 * 1024;

void* runInput(void* input)
{
    const QString failure = PELMOR_FUZZ_ENTRY(*static_cast<const QByteArray*>(input));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::abort();
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, runInput, &input) != 0)
        std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
