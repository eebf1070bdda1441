// Opens and saves documents of 1 KB to 50 MB through the document layer (pl::DOMDocument) and, as
// the floor, with pugixml's load_file and save_file of the same file, and prints the median time
// and peak memory of each beside the floor. Two shapes: one long text, and many small elements;
// and the long text once more in Latin-1, which both sides convert from and to UTF-8.
// Every save of the program waits until its bytes are on the disk (fsync) before it replaces the
// old file; save_file does not. Saves are therefore also put beside save_file followed by an
// fsync of the file, the same work made durable.
// Each measurement runs in a process of its own, so that one's memory does not carry into the
// next; the rounds take the two sides in turns, so that both see the same machine load.
//
//   document_bench [rounds] [folder] [before]
//
// The documents and the saved files go into the folder (a temporary folder by default). With
// before, the document_bench of another build (the code before a change), its program is measured
// too, in the same rounds and beside the same floor, and printed on a line of its own.
#include "platform/runtimeerror.h"
#include "platform/xmldom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Size {
    const char* label;
    qint64 bytes;
};
const Size kSizes[] = {
    {"1 KB", 1000},
    {"100 KB", 100 * 1000},
    {"1 MB", 1000 * 1000},
    {"10 MB", 10 * 1000 * 1000},
    {"50 MB", 50 * 1000 * 1000},
};

enum class Shape { LongText, SmallElements, Latin1Text };

// The resident set of this process: now, or its peak, in KB.
long residentKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// A document as the editors write one: the template's declaration and containers around the body.
QByteArray document(Shape shape, qint64 bytes)
{
    const QByteArray encoding = shape == Shape::Latin1Text ? "ISO-8859-1" : "UTF-8";
    QByteArray head = "<?xml version=\"1.0\" encoding=\"" + encoding
        + "\"?>\n<pressrelease>\n  <item>\n"
          "    <memberid><![CDATA[42]]></memberid>\n";
    QByteArray tail = "  </item>\n</pressrelease>\n";
    QByteArray body;
    body.reserve(bytes + 256);
    if (shape != Shape::SmallElements) {
        // Prose with letters beyond ASCII, escaped markup and line breaks, in one element; in
        // Latin-1, letters it holds.
        const QByteArray line = shape == Shape::Latin1Text
            ? QByteArray("Gr\xFC\xDF"
                         "e aus \xC5land: sales rose 12 % &amp; costs fell, 3 &lt; 4 \xB7 "
                         "plain words follow until the line ends here.\n")
            : QByteArray("Gr\xC3\xBC\xC3\x9F"
                         "e aus \xC3\x85land: sales rose 12 % &amp; costs fell, 3 &lt; 4 \xE2\x80\x94 "
                         "plain words follow until the line ends here.\n");
        head += "    <content>";
        tail.prepend("</content>\n");
        while (head.size() + body.size() + tail.size() < bytes)
            body += line;
    } else {
        // Short fields with an attribute, each a few words, one of them a link with an escape.
        for (int n = 0; head.size() + body.size() + tail.size() < bytes; ++n) {
            const QByteArray number = QByteArray::number(n);
            body += "    <wlinks n=\"" + number
                + "\"><word>Gr\xC3\xBC\xC3\x9F"
                  "e "
                + number + "</word><link>http://example.org/?a=" + number + "&amp;b=2</link></wlinks>\n";
        }
    }
    return head + body + tail;
}

// From here on, the peak of the resident set is the set as it is now (Linux 4.0 and later).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak memory figure");
}

// The file's bytes on the disk.
bool sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

// ---- a child: one measurement, printed as "<ms> <peak KB> <synced ms>": the time of the open or
// the save, the most memory the process held above what it held before the open, during the open
// or during the save, and for the floor's save the time until its file was on the disk.

int measureOne(const QByteArray& side, const QByteArray& operation, const QString& path, const QString& out)
{
    const long baseline = residentKb("VmRSS");
    QElapsedTimer clock;
    double ms = 0;
    double syncedMs = 0;
    if (side == "floor") {
        pugi::xml_document doc;
        clock.start();
        if (!doc.load_file(QFile::encodeName(path).constData()))
            return 2;
        ms = clock.nsecsElapsed() / 1e6;
        if (operation == "save") {
            resetPeak();
            clock.start();
            // In the encoding the declaration names, as the program writes it.
            const bool latin1 = QByteArrayView(doc.first_child().attribute("encoding").value()) == "ISO-8859-1";
            if (!doc.save_file(QFile::encodeName(out).constData(), "\t", pugi::format_default,
                               latin1 ? pugi::encoding_latin1 : pugi::encoding_auto))
                return 3;
            ms = clock.nsecsElapsed() / 1e6;
            if (!sync(out))
                return 4;
            syncedMs = clock.nsecsElapsed() / 1e6;
        }
    } else {
        pl::DOMDocument doc;
        clock.start();
        if (!doc.load(path))
            return 2;
        ms = clock.nsecsElapsed() / 1e6;
        if (operation == "save") {
            resetPeak();
            clock.start();
            try {
                doc.save(out);
            } catch (const pl::RuntimeError&) {
                return 3;
            }
            ms = clock.nsecsElapsed() / 1e6;
        }
    }
    std::printf("%.3f %ld %.3f\n", ms, std::max(0L, residentKb("VmHWM") - baseline), syncedMs);
    return 0;
}

// ---- the driver

struct Figure {
    double ms = 0;
    double peakMb = 0;
    double syncedMs = 0;
};

Figure runChild(const QString& bench, const QString& side, const QString& operation, const QString& path,
                const QString& out)
{
    QFile::remove(out);
    QProcess child;
    child.start(bench, {QStringLiteral("--measure"), side, operation, path, out});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("%s %s of %s failed (%d): %s", qPrintable(side), qPrintable(operation), qPrintable(path),
               child.exitCode(), child.readAllStandardError().constData());
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 3)
        qFatal("no figures from the child");
    return {words.at(0).toDouble(), words.at(1).toLong() / 1024.0, words.at(2).toDouble()};
}

Figure median(std::vector<Figure> figures)
{
    Figure result;
    std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
    result.ms = figures[figures.size() / 2].ms;
    std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.peakMb < b.peakMb; });
    result.peakMb = figures[figures.size() / 2].peakMb;
    std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.syncedMs < b.syncedMs; });
    result.syncedMs = figures[figures.size() / 2].syncedMs;
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "--measure") == 0)
        return measureOne(argv[2], argv[3], QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(folder);
    const QString self = QCoreApplication::applicationFilePath();
    const QString before = argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();

    std::printf("document open and save, median of %d rounds, in %s\n", rounds, qPrintable(folder));
    if (!before.isEmpty())
        std::printf("before: the program of %s, on the line below each\n", qPrintable(before));
    std::printf("floor: pugixml load_file and save_file; durable: save_file, then fsync of its file\n");
    std::printf(
        "aims from 1 MB up: time <= 2.00x the floor's and linear in size; peak memory <= 2.00x at 10 and 50 MB\n\n");
    std::printf("%-14s %-6s %4s %9s %9s %7s %9s %7s %8s %8s %7s %9s\n", "shape", "size", "op", "prog. ms", "floor ms",
                "ratio", "durable", "ratio", "prog. MB", "floor MB", "ratio", "ms per MB");
    const auto mark = [](bool aimed, double ratio) { return aimed && ratio > 2.0 ? "!" : " "; };
    for (const Shape shape : {Shape::LongText, Shape::SmallElements, Shape::Latin1Text}) {
        const char* shapeName = shape == Shape::LongText ? "one long text"
            : shape == Shape::SmallElements              ? "small elements"
                                                         : "Latin-1 text";
        for (const Size& size : kSizes) {
            const QString path = folder + QStringLiteral("/document.xml");
            const QString out = folder + QStringLiteral("/saved.xml");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document(shape, size.bytes)) < 0)
                qFatal("cannot write %s", qPrintable(path));
            file.close();
            const double megabytes = file.size() / 1e6;
            const bool timed = size.bytes >= 1000 * 1000;
            const bool weighed = size.bytes >= 10 * 1000 * 1000;
            for (const char* operation : {"open", "save"}) {
                const QString op = QString::fromLatin1(operation);
                const QString program = QStringLiteral("program");
                runChild(self, program, op, path, out); // warm up
                if (!before.isEmpty())
                    runChild(before, program, op, path, out);
                std::vector<Figure> figures, beforeFigures, floorFigures;
                for (int round = 0; round < rounds; ++round) {
                    floorFigures.push_back(runChild(self, QStringLiteral("floor"), op, path, out));
                    if (!before.isEmpty())
                        beforeFigures.push_back(runChild(before, program, op, path, out));
                    figures.push_back(runChild(self, program, op, path, out));
                }
                const Figure f = median(floorFigures);
                const auto row = [&](const char* name, const Figure& p) {
                    const double timeRatio = p.ms / f.ms;
                    const double memoryRatio = f.peakMb > 0 ? p.peakMb / f.peakMb : 0.0;
                    std::printf("%-14s %-6s %4s %9.2f %9.2f %6.2fx%s", name, size.label, operation, p.ms, f.ms,
                                timeRatio, mark(timed, timeRatio));
                    if (op == QLatin1String("save")) {
                        const double durableRatio = p.ms / f.syncedMs;
                        std::printf(" %9.2f %6.2fx%s", f.syncedMs, durableRatio, mark(timed, durableRatio));
                    } else {
                        std::printf(" %9s %7s ", "", "");
                    }
                    std::printf(" %8.1f %8.1f %6.2fx%s %9.2f\n", p.peakMb, f.peakMb, memoryRatio,
                                mark(weighed, memoryRatio), p.ms / megabytes);
                };
                row(shapeName, median(figures));
                if (!before.isEmpty())
                    row("  before", median(beforeFigures));
                std::fflush(stdout);
            }
        }
    }
    std::printf("\n'!' marks a figure beyond its aim. Linear: the program's ms per MB stays level from 1 MB up.\n");
    QFile::remove(folder + QStringLiteral("/document.xml"));
    QFile::remove(folder + QStringLiteral("/saved.xml"));
    return 0;
}
