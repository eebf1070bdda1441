#include "support/apptest.h"

#include "platform/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <memory>

using namespace pl::reg;

namespace {

// Another copy of the program writing the store (support/registrywriter.cpp).
class Writer {
public:
    Writer(const QString& store, const QString& prefix, int count, const QString& temporaryFolder = {})
    {
        if (!temporaryFolder.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
            m_process.setProcessEnvironment(environment);
        }
        m_process.setProgram(QStringLiteral(PELMOR_REGISTRY_WRITER));
        m_process.setArguments({store, prefix, QString::number(count)});
        m_process.start();
    }

    ~Writer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the writer has told of a first value written.
    bool waitForAWrite()
    {
        while (m_process.bytesAvailable() == 0 && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(10000);
        return m_process.bytesAvailable() > 0;
    }

    qint64 processId() const { return m_process.processId(); }

    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Ended on its own, every write done.
    bool finishedWell()
    {
        m_process.waitForFinished(60000);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // The values it told of as written.
    QStringList written()
    {
        return QString::fromLatin1(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// The text a writer's value holds, read through the store: its own name, or "" when missing.
QString storedText(const QString& name)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Writers", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    QByteArray data(256, '\0');
    DWORD size = DWORD(data.size());
    DWORD type = 0;
    const LONG status = RegQueryValueExA(key, name.toLatin1(), &type, data.data(), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && size > 0 ? QString::fromLatin1(data.constData(), size - 1) : QString();
}

QStringList missing(const QStringList& names)
{
    QStringList lost;
    for (const QString& name : names)
        if (storedText(name) != name)
            lost << name;
    return lost;
}

// The process id written in the store's lock file, if there is one.
QByteArray lockHolder(const QString& store)
{
    QFile lock(store + QStringLiteral(".lock"));
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed() : QByteArray();
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class RegistryProcesses : public AppTest { };

// Each copy reads the store, changes it and writes it whole: without one writer at a time, the
// second write of two at once would put back the store as it was before the first.
TEST_F(RegistryProcesses, TwoCopiesWritingAtOnceLoseNoValue)
{
    constexpr int kRuns = 8;
    constexpr int kValues = 200;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        const QString store = appPath() + QStringLiteral("/config%1/HKEY_LOCAL_MACHINE.ini").arg(run);
        Writer first(store, QStringLiteral("a"), kValues);
        Writer second(store, QStringLiteral("b"), kValues);
        ASSERT_TRUE(first.finishedWell()) << first.errors().toStdString();
        ASSERT_TRUE(second.finishedWell()) << second.errors().toStdString();
        const QStringList written = first.written() + second.written();
        ASSERT_EQ(written.size(), 2 * kValues);
        setStorePath(store);
        EXPECT_EQ(missing(written), QStringList());
        EXPECT_EQ(folderEntries(QFileInfo(store).absolutePath()),
                  QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.ini")});
    }
}

// Copies of the program killed at any moment of their writes, two writing at a time: nothing in
// the temporary folder, no value lost that a write had returned, the store always readable, and
// whatever a killed write left beside the store (its lock, its new file) gone after the next write.
TEST_F(RegistryProcesses, KilledWritesLeaveNothingBehindAndLoseNothingWritten)
{
    constexpr int kKills = 500;
    const QString store = storePath();
    const QString folder = QFileInfo(store).absolutePath();
    const QString temporary = appPath() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    QRandomGenerator random(19);

    QStringList written;
    int killedHoldingTheLock = 0;
    int serial = 0;
    std::unique_ptr<Writer> writers[2];
    const auto startWriter = [&](int slot) {
        writers[slot] = std::make_unique<Writer>(store, QStringLiteral("w%1").arg(serial++), 0, temporary);
    };
    startWriter(0);
    startWriter(1);
    for (int kill = 0; kill < kKills; ++kill) {
        // The two take turns: one is killed while the other writes on, and a new one takes its place.
        const int slot = kill % 2;
        Writer& victim = *writers[slot];
        ASSERT_TRUE(victim.waitForAWrite()) << victim.errors().toStdString();
        QThread::usleep(random.bounded(15000));
        const QByteArray pid = QByteArray::number(victim.processId());
        victim.kill();
        if (lockHolder(store) == pid)
            ++killedHoldingTheLock;
        written += victim.written();
        startWriter(slot);
    }
    for (auto& writer : writers) {
        writer->kill();
        written += writer->written();
    }

    EXPECT_EQ(folderEntries(temporary), QStringList());
    const QStringList before = folderEntries(folder);
    setStorePath(store);
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Writers", 0, 0, 0x3F, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "last", 0, REG_SZ, "last", 5), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.ini")})
        << "before the last write: " << before.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(written.size(), kKills);
    EXPECT_EQ(missing(written), QStringList());
    EXPECT_GT(killedHoldingTheLock, 0) << "no writer was killed while it held the lock";
}

// The lock of a writer that is gone is taken over, even one whose writer was killed before it
// could write its name into it; the lock of a writer that lives is not, however old.
TEST_F(RegistryProcesses, ALockIsTakenOverOnlyFromAWriterThatIsGone)
{
    const QString store = storePath();
    const QString folder = QFileInfo(store).absolutePath();
    // A few seconds: far longer than a write takes, far shorter than Qt's own patience.
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-5);
    QDir().mkpath(folder);
    // Killed after making the file, before writing into it: the lock and the lock of a takeover.
    for (const QString& name : {QStringLiteral(".lock"), QStringLiteral(".lock.rmlock")}) {
        QFile empty(store + name);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        ASSERT_TRUE(empty.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    Writer first(store, QStringLiteral("first"), 1);
    ASSERT_TRUE(first.finishedWell()) << first.errors().toStdString();
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.ini")});

    QLockFile held(store + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    QFile(held.fileName()).setFileTime(longAgo, QFileDevice::FileModificationTime);
    Writer waiting(store, QStringLiteral("waiting"), 1);
    QThread::sleep(2);
    EXPECT_TRUE(waiting.written().isEmpty()) << "the lock of a living writer was taken over";
    held.unlock();
    ASSERT_TRUE(waiting.finishedWell()) << waiting.errors().toStdString();
    setStorePath(store);
    EXPECT_EQ(missing({QStringLiteral("first-0"), QStringLiteral("waiting-0")}), QStringList());
}
