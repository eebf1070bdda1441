#pragma once

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

// Once every shown top-level window is exposed (on the X display: mapped, and painted by Qt on
// its exposure), everything sent to the window system has been handled by it, and then the event
// loop has run dry (it is about to wait for events): print the peak memory and leave.
inline void reportWhenIdle()
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    static bool synced = false;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        bool anyShown = false;
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible())
                continue;
            if (!window->isExposed())
                return;
            anyShown = true;
        }
        if (!anyShown)
            return;
        if (!synced) {
            // A round trip to the window system: what the paint sent has arrived, and what it
            // answers comes in before the loop runs dry again.
            synced = true;
            QGuiApplication::sync();
            QAbstractEventDispatcher::instance()->wakeUp(); // look again, whatever came in
            return;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("idle %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(0);
    });
}
