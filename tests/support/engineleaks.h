#pragma once

// Included by one source file of each test program that loads the web engine.

#if defined(__SANITIZE_ADDRESS__)
// The engine's own libraries (not built here) free some objects with a size other than the one
// they allocated them with, and keep some allocations to the end of the process; both are the
// engine's, not ours, and every other check stays on.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n";
}
#endif
