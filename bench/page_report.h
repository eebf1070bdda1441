#pragma once

#include "support/screencolour.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

// The colour that fills the bench page.
inline QColor pageColour()
{
    return QColor(0x2a, 0x7a, 0xb0);
}

// Watches the screen every few milliseconds; once it shows the page's colour in the middle of
// view (found by find, as it may come later), prints the time since clock started and the view's
// size, and leaves.
template <typename Find>
void reportWhenPainted(QElapsedTimer clock, Find find)
{
    auto* poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [clock, find] {
        const QWidget* view = find();
        if (!screenShowsColour(view, pageColour()))
            return;
        std::printf("painted %.1f %dx%d\n", clock.nsecsElapsed() / 1e6, view->width(), view->height());
        std::fflush(stdout);
        std::_Exit(0);
    });
    poll->start();
}
