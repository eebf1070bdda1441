#pragma once

#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

// Once the event loop has run dry after the window was shown: print the peak memory and leave.
inline void reportWhenIdle()
{
    QTimer::singleShot(0, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("idle %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(0);
    });
}
