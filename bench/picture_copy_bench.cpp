// Copies a large picture file (500 MB unless told, sparse) with FileCopy and with a plain
// checked copy (read and write in 1 MB blocks, fsync, rename: the floor), a few rounds each in
// turns, each copy in a process of its own, and prints the median time and the peak memory of
// both. The copy must not grow with the file: its memory stays near the floor's.

#include "platform/filecopy.h"
#include "platform/runtimeerror.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;

// The floor: what a careful copy does at the least.
int plainCopy(const char* source, const char* target)
{
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    const QByteArray temporary = QByteArray(target) + ".copy";
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        return 1;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0)
            return 1;
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put <= 0)
                return 1;
            done += put;
        }
    }
    if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(temporary.constData(), target) != 0)
        return 1;
    ::close(in);
    return 0;
}

int programCopy(const char* source, const char* target)
{
    try {
        pl::FileCopy(QString::fromLocal8Bit(source), QString::fromLocal8Bit(target));
    } catch (const pl::RuntimeError& error) {
        std::fprintf(stderr, "FileCopy: %d %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
    return 0;
}

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
};

// One copy in a child process: its time and its peak resident memory.
bool runSide(const char* self, const char* side, const QString& source, const QString& target, Run* run)
{
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray targetPath = QFile::encodeName(target);
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, side, sourcePath.constData(), targetPath.constData(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run->seconds = timer.nsecsElapsed() / 1e9;
    run->peakMegabytes = usage.ru_maxrss / 1024.0;
    return QFile(target).size() == QFile(source).size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0)
        return plainCopy(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--program") == 0)
        return programCopy(argv[2], argv[3]);

    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 500;
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("camera.jpg"));
    {
        QFile file(source);
        // A picture's header, then a hole: read back as zeros, written out in full.
        if (!file.open(QIODevice::WriteOnly) || file.write("\xff\xd8\xff\xe0") != 4
            || !file.resize(megabytes * 1000 * 1000)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(source));
            return 1;
        }
    }
    const QString target = folder.filePath(QStringLiteral("Files-camera.jpg"));

    std::vector<double> floorSeconds, floorPeak, programSeconds, programPeak;
    for (int round = 0; round < kRounds; ++round) {
        Run floor, program;
        if (!runSide(argv[0], "--floor", source, target, &floor)
            || !runSide(argv[0], "--program", source, target, &program)) {
            std::fprintf(stderr, "a copy failed in round %d\n", round + 1);
            return 1;
        }
        floorSeconds.push_back(floor.seconds);
        floorPeak.push_back(floor.peakMegabytes);
        programSeconds.push_back(program.seconds);
        programPeak.push_back(program.peakMegabytes);
    }
    std::printf("picture copy of %lld MB, median of %d rounds\n", megabytes, kRounds);
    std::printf("  floor (read/write 1 MB, fsync, rename): %7.3f s  peak %7.1f MB\n", median(floorSeconds),
                median(floorPeak));
    std::printf("  FileCopy:                               %7.3f s  peak %7.1f MB\n", median(programSeconds),
                median(programPeak));
    std::printf("  ratio: time %.2fx, peak memory %.2fx\n", median(programSeconds) / median(floorSeconds),
                median(programPeak) / median(floorPeak));
    return 0;
}
