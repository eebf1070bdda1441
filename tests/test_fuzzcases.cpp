#include "support/apptest.h"

#include "fuzz/entries.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using Entry = QString (*)(const QByteArray&);

// Seconds one input may take in its child process before it counts as a hang.
constexpr unsigned kTimeLimit = 60;

// Runs the input through the entry point in a child process with a time limit, so that a
// crash or a hang fails this one case and not the whole run.
void expectCleanRun(Entry entry, const QByteArray& input, const QString& name)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(kTimeLimit);
            const QString failure = entry(input);
            if (!failure.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(failure));
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << name.toStdString();
}

// The seeds of a fuzz target and the inputs that once made it fail.
void expectCleanRuns(Entry entry, const QString& target)
{
    int count = 0;
    for (const char* folder : {"seeds", "regressions"}) {
        const QDir dir(QStringLiteral(PELMOR_SOURCE_DIR "/fuzz/") + QLatin1String(folder) + QLatin1Char('/') + target);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << info.filePath().toStdString();
            expectCleanRun(entry, file.readAll(), info.filePath());
            ++count;
        }
    }
    EXPECT_GT(count, 0) << "no inputs found for " << target.toStdString();
}

QByteArray nestedInput(int levels, const QByteArray& open, const QByteArray& inner, const QByteArray& close)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

constexpr int kMillion = 1000000;

} // namespace

class FuzzCases : public AppTest { };

TEST_F(FuzzCases, DocumentSeedsAndRegressionsRunClean)
{
    expectCleanRuns(runDocumentInput, QStringLiteral("document"));
}

TEST_F(FuzzCases, ReplySeedsAndRegressionsRunClean)
{
    expectCleanRuns(runReplyInput, QStringLiteral("reply"));
}

TEST_F(FuzzCases, ImageHeaderSeedsAndRegressionsRunClean)
{
    expectCleanRuns(runImageHeaderInput, QStringLiteral("imageheader"));
}

TEST_F(FuzzCases, SettingsSeedsAndRegressionsRunClean)
{
    expectCleanRuns(runSettingsInput, QStringLiteral("settings"));
}

TEST_F(FuzzCases, ADocumentNestedAMillionLevelsDeepNeitherCrashesNorHangs)
{
    // Read, written over and saved by the editors' steps, inside the title and around the item.
    expectCleanRun(runDocumentInput,
                   "<r><item><title>" + nestedInput(kMillion, "<a>", "deep", "</a>") + "</title></item></r>",
                   QStringLiteral("nested title"));
    expectCleanRun(runDocumentInput,
                   "<r>" + nestedInput(kMillion, "<a>", "<item><category>c</category></item>", "</a>") + "</r>",
                   QStringLiteral("item at the bottom"));
    expectCleanRun(runDocumentInput, QByteArray("<a>").repeated(kMillion), QStringLiteral("never closed"));
}

TEST_F(FuzzCases, AReplyNestedAMillionLevelsDeepNeitherCrashesNorHangs)
{
    expectCleanRun(runReplyInput, nestedInput(kMillion, "<a>", "<resultset>1</resultset>", "</a>"),
                   QStringLiteral("nested tags"));
    expectCleanRun(runReplyInput,
                   nestedInput(kMillion, "&lt;a&gt;", "&lt;resultset&gt;1&lt;/resultset&gt;", "&lt;/a&gt;"),
                   QStringLiteral("escaped tags"));
    expectCleanRun(runReplyInput, QByteArray("<a>").repeated(kMillion), QStringLiteral("never closed"));
}
