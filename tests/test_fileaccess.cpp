#include "support/apptest.h"
#include "support/errorof.h"

#include "platform/fileaccess.h"
#include "platform/filecopy.h"
#include "platform/runtimeerror.h"
#include "platform/xmldom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statOf(const QString& path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class FileAccess : public AppTest {
protected:
    // A document save and a picture copy into the documents folder, each by the program's own code.
    int saveDocument(const QString& path)
    {
        pl::DOMDocument doc;
        if (!doc.loadXML(QStringLiteral("<doc><item><title>New</title></item></doc>")))
            return -1;
        return errorOf([&] { doc.save(path); });
    }
    int copyPicture(const QString& path)
    {
        const QString source = writeFile(QStringLiteral("camera/p.jpg"), "\xff\xd8\xff\xe0 picture");
        return errorOf([&] { pl::FileCopy(source, path); });
    }
};

// A pipe, a device or a folder, named by the path itself or at the end of a link, is not replaced
// by a file: the save is refused before anything is written, and the target stays as it was.
TEST_F(FileAccess, ASaveOfAnythingButARegularFileIsRefusedAndTheTargetKept)
{
    const QString files = filesPath();
    const QString elsewhere = appPath() + QStringLiteral("/elsewhere");
    struct Kind {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Kind kinds[] = {
        {"pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"folder", [](const QString& path) { return QDir().mkpath(path); }},
        // A null device of our own, where the system allows making one.
        {"device",
         [](const QString& path) {
             return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
    };
    const struct {
        const char* name;
        std::function<int(const QString&)> save;
    } savers[] = {{"document", [this](const QString& path) { return saveDocument(path); }},
                  {"picture", [this](const QString& path) { return copyPicture(path); }}};

    for (const Kind& kind : kinds) {
        for (const bool linked : {false, true}) {
            for (const auto& saver : savers) {
                SCOPED_TRACE(std::string(saver.name) + (linked ? " through a link to a " : " onto a ") + kind.name);
                QDir(files).removeRecursively();
                QDir(elsewhere).removeRecursively();
                QDir().mkpath(files);
                QDir().mkpath(elsewhere);
                const QString path = filesPath(QStringLiteral("news.prd"));
                const QString target = linked ? elsewhere + QStringLiteral("/target") : path;
                if (!kind.make(target)) {
                    std::printf("cannot make a %s here: %s\n", kind.name, std::strerror(errno));
                    continue;
                }
                if (linked) {
                    ASSERT_TRUE(QFile::link(target, path));
                }
                const struct stat before = statOf(target);
                const QStringList filesBefore = entries(files);
                const QStringList elsewhereBefore = entries(elsewhere);

                EXPECT_EQ(saver.save(path), pl::errPathFileAccess);
                const struct stat after = statOf(target);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_rdev, before.st_rdev);
                EXPECT_EQ(QFileInfo(path).isSymLink(), linked);
                EXPECT_EQ(entries(files), filesBefore);
                EXPECT_EQ(entries(elsewhere), elsewhereBefore);
            }
        }
    }
}

// A link to a regular file is followed: the file at its end is replaced, with its permissions, and
// the link stays a link.
TEST_F(FileAccess, ASaveThroughALinkToARegularFileReplacesThatFile)
{
    for (const bool document : {true, false}) {
        SCOPED_TRACE(document ? "document" : "picture");
        const QString target = writeFile(QStringLiteral("elsewhere/target"), "old");
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QString path = filesPath(QStringLiteral("linked"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));

        EXPECT_EQ(document ? saveDocument(path) : copyPicture(path), 0);
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_TRUE(readFile(target).contains(document ? "New" : "picture"));
        EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);
        EXPECT_EQ(entries(appPath() + QStringLiteral("/elsewhere")), QStringList{QStringLiteral("target")});
    }
}

// The copy goes in pieces: every byte of a file larger than a piece, one of no bytes, and nothing
// else left beside the copy.
TEST_F(FileAccess, APictureCopyCarriesEveryByte)
{
    const struct {
        const char* name;
        qsizetype size;
    } cases[] = {{"empty", 0}, {"one byte", 1}, {"three pieces and a bit", 3 * (1 << 20) + 123}};
    QRandomGenerator random(21);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        const QString source = writeFile(QStringLiteral("camera/p.bmp"), bytes);
        const QString target = writeFile(QStringLiteral("Files/p.bmp"), "older");
        EXPECT_EQ(errorOf([&] { pl::FileCopy(source, target); }), 0);
        EXPECT_TRUE(readFile(target) == bytes);
        EXPECT_EQ(entries(filesPath()), QStringList{QStringLiteral("p.bmp")});
    }
}

// A save killed at any moment leaves the document as it was before that save or as it was to
// become, whole; never half of it, nor none.
TEST_F(FileAccess, ADocumentSaveKilledAtAnyMomentLeavesOneWholeVersion)
{
    constexpr int kKills = 200;
    const QString path = filesPath(QStringLiteral("news.prd"));
    QRandomGenerator random(19);
    QStringList leftovers;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const QString prefix = QStringLiteral("w%1").arg(kill);
        QProcess writer;
        writer.start(QStringLiteral(PELMOR_DOCUMENT_WRITER), {path, prefix});
        while (writer.bytesAvailable() == 0 && writer.state() != QProcess::NotRunning)
            writer.waitForReadyRead(10000);
        QThread::usleep(random.bounded(10000));
        writer.kill();
        writer.waitForFinished();
        const QStringList saved =
            QString::fromLatin1(writer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(saved.isEmpty()) << writer.readAllStandardError().toStdString();

        pl::DOMDocument doc;
        ASSERT_TRUE(doc.load(path));
        const QString title = doc.selectSingleNode(QStringLiteral("//title")).text();
        const int last = saved.last().mid(prefix.size() + 1).toInt();
        EXPECT_TRUE(title == saved.last() || title == prefix + QLatin1Char('-') + QString::number(last + 1))
            << title.toStdString() << " after " << saved.last().toStdString();
        // Between naming the new file and moving it over the old one, a kill leaves it beside.
        for (const QString& name : entries(filesPath())) {
            if (name == QLatin1String("news.prd") || leftovers.contains(name))
                continue;
            EXPECT_TRUE(name.startsWith(QLatin1String("news.prd.")) && name.size() == 15) << name.toStdString();
            pl::DOMDocument left;
            EXPECT_TRUE(left.load(filesPath(name))) << "a part of a document left beside it";
            leftovers << name;
        }
    }
    std::printf("%lld of %d kills left a whole new file beside the document\n", qlonglong(leftovers.size()), kKills);
}

// A writer pushes its bytes in pieces of any size: small ones gathered, large ones straight
// through. The old file stays as it was until the commit, and then holds every byte.
TEST_F(FileAccess, ASavePushedInPiecesCarriesEveryByteAndReplacesTheFileAtItsCommit)
{
    QRandomGenerator random(23);
    const qint64 sizes[] = {1, 0, 3, 300 * 1024, 7, 2 * (1 << 20) + 5, 256 * 1024, 100 * 1024, 1};
    QByteArray bytes;
    for (const qint64 size : sizes) {
        QByteArray piece(size, Qt::Uninitialized);
        for (char& b : piece)
            b = char(random.bounded(256));
        bytes += piece;
    }
    const QString path = writeFile(QStringLiteral("Files/news.prd"), "older");
    const int error = errorOf([&] {
        pl::SaveStream file(path);
        qsizetype at = 0;
        for (const qint64 size : sizes) {
            file.write(bytes.constData() + at, size);
            at += size;
            ASSERT_EQ(readFile(path), QByteArray("older"));
        }
        file.commit();
    });
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(readFile(path) == bytes);
    EXPECT_EQ(entries(filesPath()), QStringList{QStringLiteral("news.prd")});
}

// A save dropped before its commit, a failure or not, leaves the old file whole, or no file where
// there was none, and nothing beside it.
TEST_F(FileAccess, ASavePushedInPiecesAndDroppedLeavesTheOldFileWhole)
{
    const struct {
        const char* name;
        qint64 written;
        bool raises;
    } cases[] = {
        {"nothing written", 0, false},
        {"some bytes gathered", 10, false},
        {"bytes on the disk", 3 * (1 << 20), false},
        {"the writer raised", 3 * (1 << 20), true},
    };
    for (const auto& c : cases) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", over a file" : ", no file before"));
            QDir(filesPath()).removeRecursively();
            QDir().mkpath(filesPath());
            const QString path = filesPath(QStringLiteral("news.prd"));
            if (existed)
                writeFile(QStringLiteral("Files/news.prd"), "older");
            const int error = errorOf([&] {
                pl::SaveStream file(path);
                file.write(QByteArray(c.written, 'n'));
                if (c.raises)
                    pl::raise(pl::errPermissionDenied);
            });
            EXPECT_EQ(error, c.raises ? pl::errPermissionDenied : 0);
            EXPECT_EQ(entries(filesPath()), existed ? QStringList{QStringLiteral("news.prd")} : QStringList());
            if (existed) {
                EXPECT_EQ(readFile(path), QByteArray("older"));
            }
        }
    }
}
