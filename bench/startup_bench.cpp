// Starts the floor and the program in turn, timing each from process start until its main window
// is shown and its event loop idle; prints the medians, the peak memory and the ratios.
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program writes its settings on a first start: keep them out of the member's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

    std::vector<Run> floorRuns, programRuns;
    runOnce(dir + QStringLiteral("/startup_floor"), env); // warm the file cache
    runOnce(dir + QStringLiteral("/startup_pelmor"), env);
    for (int i = 0; i < rounds; ++i) {
        floorRuns.push_back(runOnce(dir + QStringLiteral("/startup_floor"), env));
        programRuns.push_back(runOnce(dir + QStringLiteral("/startup_pelmor"), env));
    }
    const Run floor = median(floorRuns);
    const Run program = median(programRuns);
    std::printf("start-up to idle main window, median of %d runs (%s)\n", rounds,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("display"))));
    std::printf("  floor  : %8.1f ms  peak %7.1f MB\n", floor.ms, floor.maxRssKb / 1024.0);
    std::printf("  program: %8.1f ms  peak %7.1f MB\n", program.ms, program.maxRssKb / 1024.0);
    std::printf("  time ratio %.2fx (aim <= 1.30x), memory +%.1f MB (aim <= 15 MB)\n", program.ms / floor.ms,
                (program.maxRssKb - floor.maxRssKb) / 1024.0);
    return 0;
}
