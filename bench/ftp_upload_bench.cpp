// Uploads a 1 GB file (sparse: no disk is read) to an FTP server on 127.0.0.1 with
// gboolFTPUpload and with the curl command-line program, and prints both throughputs and their
// ratio; and the longest time the event loop was kept waiting during the program's uploads, beside
// the longest pause of the same loop left idle for as long on the same machine. Rounds are taken
// in turns (idle, program, curl) so that all see the same machine load. Then the same pause over a
// slow link. Argument: the rounds.

#include "support/ftpserver.h"

#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kFileBytes = 1000LL * 1000 * 1000;
// A pause of the loop above this much over the idle loop's is a frame the member sees late.
constexpr qint64 kFrameMs = 16;

bool writeSample(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(kFileBytes);
}

// Measures the longest gap between the ticks of a 1 ms timer of the event loop while it lives.
class PauseMeter {
public:
    PauseMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.elapsed());
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    // Counts the time since the last tick too: a loop that never ticked was held all along.
    qint64 longestMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double megabytesPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / seconds / 1e6 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Files"));
    pl::setAppPath(program.path());
    const QString local = program.path() + QStringLiteral("/Files/sample.bin");
    if (!writeSample(local)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(local));
        return 1;
    }

    FtpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "FTP server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    gstrAppTitle = QStringLiteral("PELMOR bench");
    gstrFTPHost = QStringLiteral("127.0.0.1");
    gstrFTPUser = server.user();
    gstrFTPPassword = server.password();
    setFtpPortForTesting(server.port());
    // A failure shows in the output, not in a dialog nobody answers.
    pl::MessageBoxSeam::enable();

    const QString remote = server.uploadsPath() + QStringLiteral("/sample.bin");
    auto arrivedWhole = [&] {
        const bool whole = QFileInfo(remote).size() == kFileBytes;
        QFile::remove(remote);
        return whole;
    };

    // Two uploads apart from the rounds. The first of a run loads the transfer library (and its
    // TLS libraries), once per run. The second reads the new file for the first time, unlike a
    // document or picture the member has just saved, which is in the page cache: for a sparse file
    // the kernel fills its read-ahead (8 MB here) of the holes with zeros inside read(), about 25 ms
    // at a time. The rounds read the file from the page cache.
    {
        QFile small(program.path() + QStringLiteral("/Files/first.bin"));
        if (!small.open(QIODevice::WriteOnly) || small.write(QByteArray(1000, 'x')) != 1000)
            return 1;
        small.close();
        for (const auto& [name, what] : {std::pair{"first.bin", "first upload of the run (1000 bytes)"},
                                         std::pair{"sample.bin", "the new sparse file read for the first time"}}) {
            PauseMeter meter;
            QElapsedTimer clock;
            clock.start();
            if (!gboolFTPUpload(QString::fromLatin1(name), QString(), false)) {
                std::fprintf(stderr, "%s failed\n", what);
                return 1;
            }
            std::printf("%s: %.3f s, longest pause of the loop %lld ms (not in the rounds)\n", what,
                        clock.nsecsElapsed() / 1e9, meter.longestMs());
            QFile::remove(server.uploadsPath() + QLatin1Char('/') + QString::fromLatin1(name));
        }
    }
    std::printf("file: %lld bytes (sparse), %d rounds, taken in turns\n", kFileBytes, rounds);
    std::vector<double> ours, theirs, busyPauses, idlePauses;
    double lastSeconds = 1;
    for (int round = 1; round <= rounds; ++round) {
        // The same loop with nothing to do, for as long as the last upload took.
        qint64 idleGap = 0;
        {
            PauseMeter meter;
            QEventLoop idle;
            QTimer::singleShot(int(lastSeconds * 1000), &idle, &QEventLoop::quit);
            idle.exec();
            idleGap = meter.longestMs();
        }

        // The program's routine, with a window timer measuring the gaps of the event loop.
        qint64 roundGap = 0;
        QElapsedTimer clock;
        bool ok = false;
        {
            PauseMeter meter;
            clock.start();
            ok = gboolFTPUpload(QStringLiteral("sample.bin"), QString(), false);
            roundGap = meter.longestMs();
        }
        const double ourSeconds = clock.nsecsElapsed() / 1e9;
        lastSeconds = ourSeconds;
        if (!ok || !arrivedWhole()) {
            const auto& shown = pl::MessageBoxSeam::shown();
            std::fprintf(stderr, "gboolFTPUpload failed: %s\n",
                         shown.isEmpty() ? "file incomplete" : qPrintable(shown.last().prompt));
            return 1;
        }

        // The command-line program, timed by itself (its start-up is not counted).
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("-T"), local, QStringLiteral("--user"),
                    server.user() + QLatin1Char(':') + server.password(), QStringLiteral("-w"),
                    QStringLiteral("%{time_total}"),
                    QStringLiteral("ftp://127.0.0.1:%1/uploads/sample.bin").arg(server.port())});
        if (!curl.waitForFinished(300000) || curl.exitCode() != 0 || !arrivedWhole()) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return 1;
        }
        const double theirSeconds = curl.readAllStandardOutput().trimmed().toDouble();

        std::printf("round %d: gboolFTPUpload %7.1f MB/s (%.3f s, longest pause of the loop %lld ms; idle %lld ms)   "
                    "curl -T %7.1f MB/s (%.3f s)\n",
                    round, megabytesPerSecond(kFileBytes, ourSeconds), ourSeconds, roundGap, idleGap,
                    megabytesPerSecond(kFileBytes, theirSeconds), theirSeconds);
        std::fflush(stdout);
        ours.push_back(megabytesPerSecond(kFileBytes, ourSeconds));
        theirs.push_back(megabytesPerSecond(kFileBytes, theirSeconds));
        busyPauses.push_back(double(roundGap));
        idlePauses.push_back(double(idleGap));
    }
    const double ourMedian = median(ours), theirMedian = median(theirs);
    const double ourBest = *std::max_element(ours.begin(), ours.end());
    const double theirBest = *std::max_element(theirs.begin(), theirs.end());
    const double busy = median(busyPauses), idle = median(idlePauses);
    std::printf("gboolFTPUpload: median %.1f MB/s, best %.1f MB/s\n"
                "curl -T:        median %.1f MB/s, best %.1f MB/s\n"
                "ratio:          median %.3f, best %.3f\n"
                "longest pause of the event loop, median of the rounds: %.0f ms during the upload (worst %.0f ms), "
                "%.0f ms idle (worst %.0f ms); aim: at most %lld ms above idle\n",
                ourMedian, ourBest, theirMedian, theirBest, ourMedian / theirMedian, ourBest / theirBest, busy,
                *std::max_element(busyPauses.begin(), busyPauses.end()), idle,
                *std::max_element(idlePauses.begin(), idlePauses.end()), kFrameMs);

    // A link slower than the loopback: the sockets are often not ready, and the waits for them
    // must not hold the window past its next turn. 3 MB at 1 MB/s.
    {
        FtpServer slow;
        FtpServer::Options options;
        options.linkBytesPerSecond = 1000 * 1000;
        if (!slow.start(options)) {
            std::fprintf(stderr, "FTP server: %s\n", qPrintable(slow.errorString()));
            return 1;
        }
        gstrFTPUser = slow.user();
        gstrFTPPassword = slow.password();
        setFtpPortForTesting(slow.port());
        QFile part(program.path() + QStringLiteral("/Files/part.bin"));
        if (!part.open(QIODevice::WriteOnly) || !part.resize(3 * 1000 * 1000))
            return 1;
        part.close();
        qint64 idleGap = 0;
        {
            PauseMeter meter;
            QEventLoop idle;
            QTimer::singleShot(2000, &idle, &QEventLoop::quit);
            idle.exec();
            idleGap = meter.longestMs();
        }
        PauseMeter meter;
        QElapsedTimer clock;
        clock.start();
        if (!gboolFTPUpload(QStringLiteral("part.bin"), QString(), false)) {
            std::fprintf(stderr, "the upload over the slow link failed\n");
            return 1;
        }
        std::printf("over a 1 MB/s link (3 MB, %.2f s): longest pause of the loop %lld ms, %lld ms idle\n",
                    clock.nsecsElapsed() / 1e9, meter.longestMs(), idleGap);
        slow.stop();
    }
    server.stop();
    return 0;
}
