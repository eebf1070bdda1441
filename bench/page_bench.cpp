// The first page window: the program from the menu choice until the page shows on the screen,
// beside a bare program that shows a QWebEngineView with the same page from the same loopback
// server (timed from the view's creation, and from its process start). Both take turns, each run
// a fresh process; prints the medians and the ratio. Needs an X display (DISPLAY).
#include "support/httpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double actionMs;  // from the child's own starting point: the menu choice, the view's creation
    double processMs; // from the process start
    QString size;
};

Run runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray out;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += process.readAllStandardOutput();
        if (out.contains('\n'))
            loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // The loopback server answers from this loop while the child runs.
    loop.exec();
    const double processMs = clock.nsecsElapsed() / 1e6;
    process.kill();
    process.waitForFinished(10000);
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 3 || words.first() != "painted")
        qFatal("%s did not report: %s", qPrintable(program), out.constData());
    return {words.at(1).toDouble(), processMs, QString::fromLatin1(words.at(2))};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const QStringList pelmorArgs{server.baseUrl()};
    // The floor's view gets the size of the program's.
    const QString size = runOnce(pelmor, pelmorArgs, env).size; // also warms the file cache
    const QStringList floorArgs{server.baseUrl() + QStringLiteral("feedback.php?memid=7"), size};
    runOnce(floor, floorArgs, floorEnv);

    std::vector<double> ours, floorView, floorProcess;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(runOnce(pelmor, pelmorArgs, env).actionMs);
        const Run f = runOnce(floor, floorArgs, floorEnv);
        floorView.push_back(f.actionMs);
        floorProcess.push_back(f.processMs);
    }
    const double program = median(ours);
    const double view = median(floorView);
    std::printf("first page window until its page shows on the screen (%s view), median of %d runs\n", qPrintable(size),
                rounds);
    std::printf("  floor  : %8.1f ms  from the view's creation (%.1f ms from its process start)\n", view,
                median(floorProcess));
    std::printf("  program: %8.1f ms  from the menu choice \"Customer Feedback\"\n", program);
    // The bare program loads the engine's libraries and makes its GL context before the view's
    // clock starts; the program does both after the menu choice, so that start-up need not.
    std::printf("  time ratio %.2fx against the view alone (aim <= 1.20x), %.2fx against the bare program's whole "
                "run\n",
                program / view, program / median(floorProcess));
    return 0;
}
