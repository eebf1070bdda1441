#include "support/editortest.h"
#include "support/errorof.h"

#include "platform/fileaccess.h"
#include "platform/filecopy.h"
#include "platform/registry.h"
#include "platform/runtimeerror.h"
#include "platform/xmldom.h"

#include <QDir>
#include <QDirIterator>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace pl::reg;

namespace {

constexpr qint64 kPage = 4096;

// A real 64 KB filesystem (tmpfs) mounted on a folder, filled on demand. Mounting needs root.
class SmallDisk {
public:
    // Empty when mounted, else why not.
    QString mount(const QString& folder)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a 64 KB tmpfs needs root");
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        m_folder = folder;
        return {};
    }

    void unmount()
    {
        if (!m_folder.isEmpty())
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_folder.clear();
    }

    qint64 freeBytes() const
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // A filler file takes all space but the bytes given.
    void leaveFree(qint64 bytes)
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        while (freeBytes() > bytes)
            ASSERT_EQ(filler.write(QByteArray(kPage, 'f')), kPage) << "the disk filled up before it should";
        filler.close();
        ASSERT_EQ(freeBytes(), bytes);
    }

    // No file can be made any more: the disk holds no more files than it holds now.
    void leaveNoInode()
    {
        struct statvfs info;
        ASSERT_EQ(::statvfs(QFile::encodeName(m_folder).constData(), &info), 0);
        const QByteArray options = "size=64k,nr_inodes=" + QByteArray::number(qulonglong(info.f_files - info.f_ffree));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                          options.constData()),
                  0)
            << std::strerror(errno);
        ASSERT_EQ(::statvfs(QFile::encodeName(m_folder).constData(), &info), 0);
        ASSERT_EQ(info.f_ffree, 0u);
    }

    // Every file and folder on the disk, the filler too.
    void clear()
    {
        for (const QString& name : QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString path = m_folder + QLatin1Char('/') + name;
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    // The files on the disk, below the folder given.
    QStringList files(const QString& folder) const
    {
        QStringList names;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    }

private:
    QString m_folder;
};

// The free space left and the size of what is saved: below Qt's 16 KB buffer and above it.
struct SpaceCase {
    const char* name;
    qint64 free;
    int size;
    bool fits;
};

const SpaceCase kCases[] = {
    {"0 free, 10 KB", 0, 10 * 1024, false},
    {"0 free, 24 KB", 0, 24 * 1024, false},
    {"4 KB free, 10 KB", 4096, 10 * 1024, false},
    {"4 KB free, 24 KB", 4096, 24 * 1024, false},
    // The disk works: with room enough the same save goes through.
    {"40 KB free, 24 KB", 40 * 1024, 24 * 1024, true},
};

QByteArray document(const QString& title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc><item><title>" + title.toUtf8()
        + "</title></item></doc>\n";
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Stored {
    LONG status = ERROR_FILE_NOT_FOUND;
    QByteArray bytes;
};

Stored query(const char* key, const char* value)
{
    Stored s;
    HKEY handle = 0;
    s.status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle);
    if (s.status != ERROR_SUCCESS)
        return s;
    DWORD type = 0;
    DWORD size = 0;
    s.status = RegQueryValueExA(handle, value, &type, nullptr, &size);
    if (s.status == ERROR_SUCCESS) {
        s.bytes.resize(size);
        s.status = RegQueryValueExA(handle, value, &type, s.bytes.data(), &size);
    }
    RegCloseKey(handle);
    return s;
}

LONG setText(const char* key, const char* value, const QByteArray& text)
{
    HKEY handle = 0;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, 0, 0x3F, &handle, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    const QByteArray data = text + '\0';
    status = RegSetValueExA(handle, value, 0, REG_SZ, data.constData(), DWORD(data.size()));
    RegCloseKey(handle);
    return status;
}

const char kSetup[] = "Software\\TRUVO\\romleP\\Setup";

} // namespace

class FullDisk : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_mount = appPath() + QStringLiteral("/disk");
        const QString why = m_disk.mount(m_mount);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override
    {
        m_disk.unmount();
        AppTest::TearDown();
    }

    SmallDisk m_disk;
    QString m_mount;
};

TEST_F(FullDisk, ADocumentSaveWithoutRoomRaisesDiskFullAndKeepsTheOldFile)
{
    const QString path = m_mount + QStringLiteral("/Files/news.prd");
    for (const SpaceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        m_disk.clear();
        QDir().mkpath(QFileInfo(path).absolutePath());
        pl::DOMDocument old;
        ASSERT_TRUE(old.loadXML(QString::fromUtf8(document(QStringLiteral("Old news")))));
        ASSERT_EQ(errorOf([&] { old.save(path); }), 0);
        const QByteArray before = fileBytes(path);
        m_disk.leaveFree(c.free);

        pl::DOMDocument next;
        ASSERT_TRUE(next.loadXML(QString::fromUtf8(document(QString(c.size, QLatin1Char('n'))))));
        const QByteArray wanted = next.xml();
        QString description;
        const int error = errorOf([&] { next.save(path); }, &description);

        if (c.fits) {
            EXPECT_EQ(error, 0);
            EXPECT_TRUE(fileBytes(path) == wanted);
            continue;
        }
        EXPECT_EQ(error, pl::errDiskFull);
        EXPECT_EQ(description, QStringLiteral("Disk full"));
        EXPECT_TRUE(fileBytes(path) == before) << "the old file is whole; now " << fileBytes(path).size() << " bytes";
        pl::DOMDocument reloaded;
        EXPECT_TRUE(reloaded.load(path));
        EXPECT_EQ(reloaded.selectSingleNode(QStringLiteral("//title")).text(), QStringLiteral("Old news"));
        EXPECT_EQ(m_disk.files(m_mount), (QStringList{QStringLiteral("Files/news.prd"), QStringLiteral("filler")}))
            << "no part of the new file left behind";
    }
}

// Pushed in pieces, the bytes that find no room raise disk full where they reach the disk: at a
// write when they are many, at the commit when they were gathered. A save that failed commits
// nothing after, not even the bytes that did reach the disk.
TEST_F(FullDisk, ASavePushedInPiecesWithoutRoomRaisesDiskFullAndCommitsNothing)
{
    const QString path = m_mount + QStringLiteral("/Files/news.prd");
    const struct {
        const char* name;
        qint64 piece;
        int pieces;
    } cases[] = {{"small pieces, gathered", 1024, 24}, {"one piece of 300 KB", 300 * 1024, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_disk.clear();
        QDir().mkpath(QFileInfo(path).absolutePath());
        pl::saveFile(path, document(QStringLiteral("Old news")));
        const QByteArray before = fileBytes(path);
        m_disk.leaveFree(4096);

        pl::SaveStream file(path);
        QString description;
        const int error = errorOf(
            [&] {
                for (int i = 0; i < c.pieces; ++i)
                    file.write(QByteArray(c.piece, 'n'));
                file.commit();
            },
            &description);
        EXPECT_EQ(error, pl::errDiskFull);
        EXPECT_EQ(description, QStringLiteral("Disk full"));
        EXPECT_NE(errorOf([&] { file.commit(); }), 0) << "a failed save commits nothing";
        EXPECT_TRUE(fileBytes(path) == before);
        EXPECT_EQ(m_disk.files(m_mount), (QStringList{QStringLiteral("Files/news.prd"), QStringLiteral("filler")}));
    }
}

TEST_F(FullDisk, ASettingsWriteWithoutRoomFailsAndKeepsTheOldValues)
{
    int round = 0;
    for (const SpaceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        m_disk.clear();
        // A store of its own each round: nothing read in an earlier round can stand in for the file.
        const QString store = m_mount + QStringLiteral("/config%1/HKEY_LOCAL_MACHINE.ini").arg(++round);
        setStorePath(store);
        ASSERT_EQ(setText(kSetup, "Member", "M-1042"), ERROR_SUCCESS);
        ASSERT_EQ(setText(kSetup, "Country", "Spain"), ERROR_SUCCESS);
        const QByteArray before = fileBytes(store);
        ASSERT_FALSE(before.isEmpty());
        m_disk.leaveFree(c.free);

        const QByteArray big(c.size, 'v');
        const LONG status = setText(kSetup, "Notes", big);

        // What the file holds, read afresh.
        setStorePath(store);
        if (c.fits) {
            EXPECT_EQ(status, ERROR_SUCCESS);
            EXPECT_TRUE(query(kSetup, "Notes").bytes == big + '\0');
            continue;
        }
        EXPECT_EQ(status, ERROR_DISK_FULL);
        EXPECT_TRUE(fileBytes(store) == before)
            << "the old store is whole; now " << fileBytes(store).size() << " bytes";
        EXPECT_EQ(query(kSetup, "Member").bytes, QByteArray("M-1042", 7));
        EXPECT_EQ(query(kSetup, "Country").bytes, QByteArray("Spain", 6));
        EXPECT_EQ(query(kSetup, "Notes").status, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(
            m_disk.files(m_mount),
            (QStringList{QStringLiteral("config%1/HKEY_LOCAL_MACHINE.ini").arg(round), QStringLiteral("filler")}));
    }
}

// No file can be made: as full a disk as one without room.
TEST_F(FullDisk, WithoutAFreeInodeEverySaveReportsDiskFullAndKeepsTheOldFiles)
{
    const QString path = m_mount + QStringLiteral("/Files/news.prd");
    const QString picture = m_mount + QStringLiteral("/Files/logo.jpg");
    const QString store = m_mount + QStringLiteral("/config/HKEY_LOCAL_MACHINE.ini");
    QDir().mkpath(QFileInfo(path).absolutePath());
    pl::DOMDocument old;
    ASSERT_TRUE(old.loadXML(QString::fromUtf8(document(QStringLiteral("Old news")))));
    old.save(path);
    const QString camera = writeFile(QStringLiteral("camera/logo.jpg"), "\xff\xd8\xff\xe0 new logo");
    setStorePath(store);
    ASSERT_EQ(setText(kSetup, "Member", "M-1042"), ERROR_SUCCESS);
    const QByteArray documentBefore = fileBytes(path);
    const QByteArray storeBefore = fileBytes(store);
    m_disk.leaveNoInode();

    pl::DOMDocument next;
    ASSERT_TRUE(next.loadXML(QString::fromUtf8(document(QStringLiteral("New")))));
    EXPECT_EQ(errorOf([&] { next.save(path); }), pl::errDiskFull);
    EXPECT_EQ(fileBytes(path), documentBefore);
    EXPECT_EQ(errorOf([&] { pl::FileCopy(camera, picture); }), pl::errDiskFull);
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_EQ(setText(kSetup, "Member", "M-7"), ERROR_DISK_FULL);
    EXPECT_EQ(fileBytes(store), storeBefore);
    setStorePath(store);
    EXPECT_EQ(query(kSetup, "Member").bytes, QByteArray("M-1042", 7));
}

// The store needs nothing of the temporary folder: a full one does not stop a settings write.
TEST_F(FullDisk, AFullTemporaryFolderDoesNotStopASettingsWrite)
{
    const QByteArray temporary = QFile::encodeName(m_mount + QStringLiteral("/tmp"));
    QDir().mkpath(QFile::decodeName(temporary));
    m_disk.leaveFree(0);
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary);
    const LONG status = setText(kSetup, "Member", "M-1042");
    qputenv("TMPDIR", before);
    EXPECT_EQ(status, ERROR_SUCCESS);
    setStorePath(storePath());
    EXPECT_EQ(query(kSetup, "Member").bytes, QByteArray("M-1042", 7));
    EXPECT_EQ(m_disk.files(m_mount), QStringList{QStringLiteral("filler")});
}

// The editors keep their documents in Files, here on the small disk.
class FullDiskEditor : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        const QString why = m_disk.mount(filesPath());
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        m_disk.unmount();
    }

    SmallDisk m_disk;
};

TEST_F(FullDiskEditor, ASaveOnAFullDiskIsReportedNotAnnounced)
{
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.load(appPath() + QStringLiteral("/Templates/pelmorpr.prd")));
    doc.selectSingleNode(QStringLiteral("//title")).setText(QStringLiteral("Kept"));
    const QString path = filesPath(QStringLiteral("kept.prd"));
    doc.save(path);
    const QByteArray before = readFile(path);

    pl::CommonDialogSeam::setNextPath(path);
    click(QStringLiteral("PRO"));
    EditorForm& f = editor(QStringLiteral("frmPressRelease"));
    ASSERT_EQ(line(f, "Title")->text(), QStringLiteral("Kept"));
    line(f, "Title")->setText(QStringLiteral("Lost"));
    m_disk.leaveFree(0);
    pl::MessageBoxSeam::clear();
    button(f, "Save")->click();

    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    ASSERT_EQ(reports(), QStringList{QStringLiteral("mSaveFile")});
    EXPECT_EQ(reportNumber(0), pl::errDiskFull);
    EXPECT_TRUE(boxes()[0].prompt.contains(QStringLiteral("Disk full")));
    EXPECT_EQ(readFile(path), before);
}
