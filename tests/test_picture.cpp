#include "support/apptest.h"
#include "support/errorof.h"

#include "platform/filecopy.h"
#include "platform/picture.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const char* format)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(Qt::red));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Qt writes no GIF: a 1 x 1 picture by hand.
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

} // namespace

class Picture : public AppTest { };

TEST_F(Picture, TheFourKindsLoadByTheirContent)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"photo.jpg", encoded("JPG")},         {"anim.gif", kGif},
        {"old.bmp", encoded("BMP")},           {"shot.png", encoded("PNG")},
        {"named wrongly.jpg", encoded("PNG")},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = writeFile(QStringLiteral("Files/") + QString::fromLatin1(c.name), c.bytes);
        QPixmap shown;
        EXPECT_EQ(errorOf([&] { shown = pl::LoadPicture(path); }), 0) << c.name;
        EXPECT_FALSE(shown.isNull()) << c.name;
    }
}

TEST_F(Picture, MissingOrNoPicture)
{
    EXPECT_EQ(errorOf([&] { pl::LoadPicture(filesPath(QStringLiteral("gone.png"))); }), pl::errFileNotFound);
    EXPECT_EQ(errorOf([&] { pl::LoadPicture(filesPath()); }), pl::errFileNotFound) << "a folder";
    EXPECT_EQ(errorOf([&] { pl::LoadPicture(filesPath(QStringLiteral("???"))); }), pl::errFileNotFound);
    const QString text = writeFile(QStringLiteral("Files/notes.png"), "plain words");
    EXPECT_EQ(errorOf([&] { pl::LoadPicture(text); }), pl::errInvalidPicture);
    const QString empty = writeFile(QStringLiteral("Files/empty.gif"), QByteArray());
    EXPECT_EQ(errorOf([&] { pl::LoadPicture(empty); }), pl::errInvalidPicture);
}

TEST_F(Picture, FileCopyReplacesTheTargetAndLeavesAFileCopiedOntoItself)
{
    const QString source = writeFile(QStringLiteral("camera/p.png"), encoded("PNG"));
    const QString target = writeFile(QStringLiteral("Files/p.png"), "older");
    pl::FileCopy(source, target);
    EXPECT_EQ(readFile(target), readFile(source));

    pl::FileCopy(target, appPath() + QStringLiteral("/Files/../Files/p.png"));
    EXPECT_EQ(readFile(target), readFile(source)) << "not emptied by a copy onto itself";

    EXPECT_EQ(errorOf([&] { pl::FileCopy(appPath() + QStringLiteral("/camera/gone.png"), target); }),
              pl::errFileNotFound);
    EXPECT_EQ(readFile(target), readFile(source));
    EXPECT_NE(errorOf([&] { pl::FileCopy(source, appPath() + QStringLiteral("/NoFolder/p.png")); }), 0);
}

// Each in a child process with a time limit: a reader that waits on the pipe fails this test only.
TEST_F(Picture, ANamedPipeIsNeitherShownNorCopied)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString target = writeFile(QStringLiteral("Files/p.png"), "older");
    const auto pipe = [this] {
        const QString path = appPath() + QStringLiteral("/camera/p.png");
        QDir().mkpath(appPath() + QStringLiteral("/camera"));
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            std::_Exit(1);
        ::alarm(20);
        return path;
    };
    EXPECT_EXIT(std::_Exit(errorOf([&] { pl::LoadPicture(pipe()); })), ::testing::ExitedWithCode(pl::errFileNotFound),
                "");
    EXPECT_EXIT(
        {
            const int error = errorOf([&] { pl::FileCopy(pipe(), target); });
            std::_Exit(readFile(target) == "older" ? error : 2);
        },
        ::testing::ExitedWithCode(pl::errPermissionDenied), "");
}
