// Uploads a 100 MB file to an FTP server on 127.0.0.1 with gboolFTPUpload and with the curl
// command-line program, a few rounds each, and prints both throughputs, their ratio and the
// longest time the event loop was kept waiting during the program's uploads. Rounds are taken
// in turns so that both see the same machine load.

#include "support/ftpserver.h"

#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kFileBytes = 100LL * 1000 * 1000;
constexpr int kRounds = 9;

bool writeSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char& c : block) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    for (qint64 left = kFileBytes; left > 0; left -= block.size())
        if (file.write(block.constData(), std::min<qint64>(left, block.size())) < 0)
            return false;
    return true;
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

    std::printf("file: %lld bytes, %d rounds each, taken in turns\n", kFileBytes, kRounds);
    std::vector<double> ours, theirs;
    qint64 longestGap = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // The program's routine, with a window timer measuring the gaps of the event loop.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QElapsedTimer sinceTick;
        qint64 roundGap = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                roundGap = std::max(roundGap, sinceTick.elapsed());
            sinceTick.restart();
        });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        const bool ok = gboolFTPUpload(QStringLiteral("sample.bin"), QString(), false);
        const double ourSeconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();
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
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0 || !arrivedWhole()) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return 1;
        }
        const double theirSeconds = curl.readAllStandardOutput().trimmed().toDouble();

        std::printf("round %d: gboolFTPUpload %7.1f MB/s (%.3f s, longest event-loop gap %lld ms)   "
                    "curl -T %7.1f MB/s (%.3f s)\n",
                    round, megabytesPerSecond(kFileBytes, ourSeconds), ourSeconds, roundGap,
                    megabytesPerSecond(kFileBytes, theirSeconds), theirSeconds);
        std::fflush(stdout);
        ours.push_back(megabytesPerSecond(kFileBytes, ourSeconds));
        theirs.push_back(megabytesPerSecond(kFileBytes, theirSeconds));
        longestGap = std::max(longestGap, roundGap);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ourMedian = median(ours), theirMedian = median(theirs);
    const double ourBest = *std::max_element(ours.begin(), ours.end());
    const double theirBest = *std::max_element(theirs.begin(), theirs.end());
    std::printf("gboolFTPUpload: median %.1f MB/s, best %.1f MB/s\n"
                "curl -T:        median %.1f MB/s, best %.1f MB/s\n"
                "ratio:          median %.3f, best %.3f\n"
                "longest event-loop gap during the uploads: %lld ms\n",
                ourMedian, ourBest, theirMedian, theirBest, ourMedian / theirMedian, ourBest / theirBest, longestGap);
    server.stop();
    return 0;
}
