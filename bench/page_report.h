#pragma once

#include "support/screencolour.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

// The colour that fills the bench page.
inline QColor pageColour()
{
    return QColor(0x2a, 0x7a, 0xb0);
}

// What a process and its helper processes (every descendant) hold in memory, in kB: resident
// pages, and the proportional share, which counts a page shared by n processes as 1/n in each.
struct Memory {
    long rssKb = 0;
    long anonKb = 0;
    long helpersRssKb = 0;
    long helpersPssKb = 0;
    int helpers = 0;
    int renderers = 0;
};

namespace pagereport {

inline long rollupKb(int pid, const char* key)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline int parentOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // pid (comm) state ppid ...: the name may hold spaces, so read after its closing bracket.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt();
}

inline bool isZombie(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace pagereport

inline Memory memoryNow()
{
    Memory m;
    m.rssKb = pagereport::rollupKb(::getpid(), "Rss:");
    m.anonKb = pagereport::rollupKb(::getpid(), "Anonymous:");
    QList<int> family{::getpid()};
    // Children have larger numbers than their parents only until the numbers wrap: walk until
    // nothing new is found.
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const int pid = entry.toInt(&number);
            // A finished process not yet reaped holds nothing.
            if (!number || family.contains(pid) || !family.contains(pagereport::parentOf(entry))
                || pagereport::isZombie(entry))
                continue;
            family.append(pid);
            grew = true;
            ++m.helpers;
            m.helpersRssKb += pagereport::rollupKb(pid, "Rss:");
            m.helpersPssKb += pagereport::rollupKb(pid, "Pss:");
            // The engine's renderers are forked by its zygote, a helper itself.
            if (pagereport::parentOf(entry) != ::getpid())
                ++m.renderers;
        }
    }
    return m;
}

inline QByteArray memoryWords(const Memory& m)
{
    return QByteArray::number(m.rssKb) + ' ' + QByteArray::number(m.anonKb) + ' ' + QByteArray::number(m.helpersRssKb)
        + ' ' + QByteArray::number(m.helpersPssKb) + ' ' + QByteArray::number(m.helpers) + ' '
        + QByteArray::number(m.renderers);
}

// Watches the screen every few milliseconds; once it shows the page's colour in the middle of
// view (found by find, as it may come later), prints the time since clock started, the view's
// size and the memory then, and calls then (by default: leaves).
template <typename Find>
void reportWhenPainted(
    QElapsedTimer clock, Find find, std::function<void()> then = [] { std::_Exit(0); })
{
    auto* poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, find, then] {
        const QWidget* view = find();
        if (!screenShowsColour(view, pageColour()))
            return;
        const double ms = clock.nsecsElapsed() / 1e6;
        poll->stop();
        std::printf("painted %.1f %dx%d %s\n", ms, view->width(), view->height(), memoryWords(memoryNow()).constData());
        std::fflush(stdout);
        then();
    });
    poll->start();
}
