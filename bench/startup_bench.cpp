// Starts the floor and the program in turn, timing each from process start until every window it
// shows is exposed and painted and its event loop has run dry (for the program: the main window
// with the start window, where the member can first act); prints the medians, the peak memory and
// the ratios. Measures on the X display it is given (DISPLAY), then offscreen, where nothing is
// mapped or drawn on a screen: there the figures are printed for comparison, without an aim.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double ms;
    long maxRssKb;
};

Run runOnce(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        qFatal("cannot start %s", qPrintable(program));
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    const double ms = clock.nsecsElapsed() / 1e6;
    process.waitForFinished(10000);
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 2 || words.first() != "idle")
        qFatal("%s did not report: %s", qPrintable(program), out.constData());
    return {ms, words.at(1).toLong()};
}

Run median(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    std::vector<long> rss;
    for (const Run& r : runs)
        rss.push_back(r.maxRssKb);
    std::sort(rss.begin(), rss.end());
    return {runs[runs.size() / 2].ms, rss[rss.size() / 2]};
}

void measure(const QString& dir, const QProcessEnvironment& env, const QString& where, int rounds, bool aims)
{
    std::vector<Run> floorRuns, programRuns;
    runOnce(dir + QStringLiteral("/startup_floor"), env); // warm the file cache
    runOnce(dir + QStringLiteral("/startup_pelmor"), env);
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        floorRuns.push_back(runOnce(dir + QStringLiteral("/startup_floor"), env));
        programRuns.push_back(runOnce(dir + QStringLiteral("/startup_pelmor"), env));
        ratios.push_back(programRuns.back().ms / floorRuns.back().ms);
    }
    std::sort(ratios.begin(), ratios.end());
    const Run floor = median(floorRuns);
    const Run program = median(programRuns);
    std::printf("start-up until every shown window is exposed and painted and the event loop has run dry, median "
                "of %d runs in turns (%s)\n",
                rounds, qPrintable(where));
    std::printf("  floor  : %8.1f ms  peak %7.1f MB  (bare MDI main window)\n", floor.ms, floor.maxRssKb / 1024.0);
    std::printf("  program: %8.1f ms  peak %7.1f MB  (main window and start window)\n", program.ms,
                program.maxRssKb / 1024.0);
    std::printf("  time ratio %.2fx (median of the pairs %.2fx)%s, memory %+.1f MB%s\n", program.ms / floor.ms,
                ratios[ratios.size() / 2], aims ? " (aim <= 1.30x)" : "", (program.maxRssKb - floor.maxRssKb) / 1024.0,
                aims ? " (aim <= +15 MB)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program writes its settings on a first start: keep them out of the member's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    if (env.contains(QStringLiteral("DISPLAY")))
        measure(dir, env, QStringLiteral("X display ") + env.value(QStringLiteral("DISPLAY")), rounds, true);
    else
        std::printf("no X display (DISPLAY is not set): measured offscreen only\n");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    measure(dir, env, QStringLiteral("offscreen, no aim: nothing reaches a screen"), rounds, false);
    return 0;
}
