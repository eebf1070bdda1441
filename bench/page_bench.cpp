// The first page window: the program from the menu choice until the page shows on the screen,
// beside a bare program that shows a QWebEngineView with the same page from the same loopback
// server (timed from the view's creation, and from its process start). Both take turns, each run
// a fresh process; prints the medians, the ratio and what each side holds in memory with the page
// shown. The program's runs then close the window, wait for the engine's renderer to end and open
// the window again: the memory before the first page, with it, after the close, and the time of
// the second opening. Needs an X display (DISPLAY).
#include "support/httpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// One line of a child's report: its first word, then numbers (the view's size kept as text).
struct Line {
    std::vector<double> numbers;
    QString size;
};

// The memory words every report line ends with (see page_report.h), in kB.
struct Memory {
    double rss = 0, anon = 0, helpersRss = 0, helpersPss = 0, helpers = 0;
};

Memory memoryAt(const Line& line, size_t first)
{
    const auto at = [&](size_t i) { return i < line.numbers.size() ? line.numbers[i] : 0.0; };
    return {at(first), at(first + 1), at(first + 2), at(first + 3), at(first + 4)};
}

// Runs the child to its end; its report, line by line, keyed by the first word.
std::map<QString, Line> runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                                QString* size, double* processMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray out;
    QEventLoop loop;
    QElapsedTimer clock;
    double firstPaintMs = 0;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += process.readAllStandardOutput();
        if (firstPaintMs == 0 && out.contains("painted "))
            firstPaintMs = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    // The loopback server answers from this loop while the child runs.
    loop.exec();
    process.kill();
    process.waitForFinished(10000);
    out += process.readAllStandardOutput();
    std::map<QString, Line> lines;
    for (const QByteArray& text : out.split('\n')) {
        const QList<QByteArray> words = text.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        // The second painted line is the second opening.
        QString key = QString::fromLatin1(words.first());
        if (lines.count(key))
            key += QStringLiteral("-again");
        Line& line = lines[key];
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (words[i].contains('x'))
                line.size = QString::fromLatin1(words[i]);
            else
                line.numbers.push_back(words[i].toDouble());
        }
    }
    if (!lines.count(QStringLiteral("painted")))
        qFatal("%s did not report: %s", qPrintable(program), out.constData());
    if (size)
        *size = lines[QStringLiteral("painted")].size;
    if (processMs)
        *processMs = firstPaintMs;
    return lines;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of each figure, each taken over the runs on its own.
Memory median(const std::vector<Memory>& runs)
{
    const auto of = [&](double Memory::*field) {
        std::vector<double> v;
        for (const Memory& m : runs)
            v.push_back(m.*field);
        return median(v);
    };
    return {of(&Memory::rss), of(&Memory::anon), of(&Memory::helpersRss), of(&Memory::helpersPss),
            of(&Memory::helpers)};
}

void printMemory(const char* label, const Memory& m)
{
    std::printf("  %s %7.1f MB (%6.1f MB anonymous) | %.0f helper processes %7.1f MB (%6.1f MB proportional)\n", label,
                m.rss / 1024, m.anon / 1024, m.helpers, m.helpersRss / 1024, m.helpersPss / 1024);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "page_bench needs an X display (DISPLAY); see the README\n");
        return 1;
    }
    TestHttpServer server;
    if (!server.start())
        qFatal("cannot listen on 127.0.0.1");
    server.setDefaultAnswer(TestHttpServer::reply(
        "<html><head><title>Customer Feedback</title></head>"
        "<body style=\"margin:0;background:#2a7ab0\"><p style=\"color:white\">page</p></body></html>"));

    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Settings, caches and engine data stay out of the member's folders.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), home.path() + QLatin1Char('/') + QString::fromLatin1(name));
    // The floor's engine runs as the page module sets the program's up.
    QProcessEnvironment floorEnv = env;
    if (::geteuid() == 0)
        floorEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    floorEnv.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                    QStringLiteral("--disable-background-networking --disable-component-update --no-first-run "
                                   "--disable-gpu"));

    const QString pelmor = dir + QStringLiteral("/page_pelmor");
    const QString floor = dir + QStringLiteral("/page_floor");
    const QStringList pelmorArgs{server.baseUrl(), QStringLiteral("close")};
    // The floor's view gets the size of the program's.
    QString size;
    runOnce(pelmor, pelmorArgs, env, &size, nullptr); // also warms the file cache
    const QStringList floorArgs{server.baseUrl() + QStringLiteral("feedback.php?memid=7"), size};
    runOnce(floor, floorArgs, floorEnv, nullptr, nullptr);

    std::vector<double> ours, again, rendererGone, floorView, floorProcess;
    std::vector<Memory> floorShown, before, shown, closed, shownAgain;
    for (int i = 0; i < rounds; ++i) {
        auto lines = runOnce(pelmor, pelmorArgs, env, nullptr, nullptr);
        const Line& painted = lines[QStringLiteral("painted")];
        ours.push_back(painted.numbers.at(0));
        shown.push_back(memoryAt(painted, 1));
        before.push_back(memoryAt(lines[QStringLiteral("before")], 0));
        const Line& closedLine = lines[QStringLiteral("closed")];
        rendererGone.push_back(closedLine.numbers.empty() ? 0 : closedLine.numbers.at(0));
        closed.push_back(memoryAt(closedLine, 1));
        const Line& paintedAgain = lines[QStringLiteral("painted-again")];
        again.push_back(paintedAgain.numbers.empty() ? 0 : paintedAgain.numbers.at(0));
        shownAgain.push_back(memoryAt(paintedAgain, 1));

        double processMs = 0;
        lines = runOnce(floor, floorArgs, floorEnv, nullptr, &processMs);
        floorView.push_back(lines[QStringLiteral("painted")].numbers.at(0));
        floorShown.push_back(memoryAt(lines[QStringLiteral("painted")], 1));
        floorProcess.push_back(processMs);
    }
    const double program = median(ours);
    const double view = median(floorView);
    std::printf("first page window until its page shows on the screen (%s view), median of %d runs in turns\n",
                qPrintable(size), rounds);
    std::printf("  floor  : %8.1f ms  from the view's creation (%.1f ms from its process start)\n", view,
                median(floorProcess));
    std::printf("  program: %8.1f ms  from the menu choice \"Customer Feedback\"\n", program);
    // The bare program loads the engine's libraries and makes its GL context before the view's
    // clock starts; the program does both after the menu choice, so that start-up need not.
    std::printf("  time ratio %.2fx against the view alone (aim <= 1.20x), %.2fx against the bare program's whole "
                "run\n",
                program / view, program / median(floorProcess));
    std::printf("memory with the page on the screen (resident; helper processes: the engine's, proportional share "
                "counts a page shared by n processes 1/n each)\n");
    printMemory("floor  :", median(floorShown));
    printMemory("program:", median(shown));
    std::printf("the program's memory around its page window, medians\n");
    printMemory("before the first page      :", median(before));
    printMemory("page on the screen         :", median(shown));
    printMemory("window closed, renderer out:", median(closed));
    printMemory("opened again, page shown   :", median(shownAgain));
    std::printf("  renderer ended %.1f ms after the close; the page showed again %.1f ms after the second choice\n",
                median(rendererGone), median(again));
    return 0;
}
