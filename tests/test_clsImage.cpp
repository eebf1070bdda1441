#include "support/apptest.h"

#include "platform/runtimeerror.h"
#include "services/clsImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray be32(quint32 v)
{
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out.append(char((v >> shift) & 0xFF));
    return out;
}

QByteArray le16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

QByteArray le32(quint32 v)
{
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

QByteArray be16(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF));
}

// Signature and IHDR chunk: width at 16, height at 20, bit depth at 24, colour type at 25.
QByteArray png(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += be32(13) + "IHDR" + be32(width) + be32(height);
    out.append(char(bitDepth)).append(char(colourType)).append(3, '\0');
    out += be32(0); // CRC, not read
    return out;
}

QByteArray gif(quint16 width, quint16 height, quint8 flags)
{
    return QByteArray("GIF89a") + le16(width) + le16(height) + char(flags) + QByteArray(2, '\0');
}

QByteArray bmp(quint32 width, qint32 height, quint16 bitsPerPixel)
{
    QByteArray out("BM");
    out += le32(0) + le32(0) + le32(54);
    out += le32(40) + le32(width) + le32(quint32(height)) + le16(1) + le16(bitsPerPixel);
    out += QByteArray(24, '\0');
    return out;
}

// A marker segment: FF, code, 16-bit length (counting itself) and filler.
QByteArray segment(quint8 code, quint16 length)
{
    return QByteArray(1, '\xFF') + char(code) + be16(length) + QByteArray(length - 2, '\x11');
}

QByteArray frame(quint8 code, quint16 width, quint16 height, quint8 components)
{
    QByteArray body = QByteArray(1, char(8)) + be16(height) + be16(width) + char(components);
    body += QByteArray(components * 3, '\x01');
    return QByteArray(1, '\xFF') + char(code) + be16(quint16(body.size() + 2)) + body;
}

const QByteArray kSoi("\xFF\xD8", 2);
const QByteArray kJfif = segment(0xE0, 16);
const QByteArray kEoi("\xFF\xD9", 2);

QByteArray jpeg(quint8 frameCode, quint16 width, quint16 height, quint8 components)
{
    return kSoi + kJfif + segment(0xDB, 67) + segment(0xC4, 31) + frame(frameCode, width, height, components) + kEoi;
}

struct Expected {
    qint32 type;
    qint32 width;
    qint32 height;
    int depth;
};

} // namespace

class ImageHeader : public AppTest {
protected:
    QString write(const QByteArray& content)
    {
        static int n = 0;
        return writeFile(QStringLiteral("pictures/%1.bin").arg(++n), content);
    }
};

TEST_F(ImageHeader, ReadsTheFourFormats)
{
    // A frame marker just before the limit is still found; one after it is not.
    const QByteArray nearLimit = kSoi + segment(0xE1, 65000) + frame(0xC0, 11, 12, 3);
    const QByteArray pastLimit = kSoi + segment(0xE1, 65000) + segment(0xE2, 1000) + frame(0xC0, 11, 12, 3);
    ASSERT_LT(nearLimit.indexOf(QByteArray("\xFF\xC0", 2)), 65525);
    ASSERT_GT(pastLimit.indexOf(QByteArray("\xFF\xC0", 2)), 65525);

    struct Case {
        const char* name;
        QByteArray content;
        Expected expected;
    };
    const Case cases[] = {
        {"png grey", png(800, 600, 16, 0), {3, 800, 600, 16}},
        {"png rgb", png(800, 600, 8, 2), {3, 800, 600, 24}},
        {"png palette, any bit depth", png(800, 600, 4, 3), {3, 800, 600, 8}},
        {"png grey+alpha", png(800, 600, 8, 4), {3, 800, 600, 16}},
        {"png rgba", png(800, 600, 8, 6), {3, 800, 600, 32}},
        {"png rgb 16", png(800, 600, 16, 2), {3, 800, 600, 48}},
        {"png unknown colour type", png(800, 600, 8, 5), {0, 0, 0, 0}},
        {"png wider than 65535: low 16 bits", png(70000, 65535, 8, 2), {3, 70000 & 0xFFFF, 65535, 24}},
        {"gif F7", gif(320, 200, 0xF7), {1, 320, 200, 8}},
        {"gif 00", gif(1, 65535, 0x00), {1, 1, 65535, 1}},
        {"bmp 24", bmp(640, 480, 24), {4, 640, 480, 24}},
        {"bmp top-down", bmp(640, -480, 32), {4, 640, 65536 - 480, 32}},
        {"jpeg baseline colour", jpeg(0xC0, 1024, 768, 3), {2, 1024, 768, 24}},
        {"jpeg progressive grey", jpeg(0xC2, 300, 200, 1), {2, 300, 200, 8}},
        {"jpeg C1", jpeg(0xC1, 5, 6, 4), {2, 5, 6, 32}},
        {"jpeg CF", jpeg(0xCF, 5, 6, 3), {2, 5, 6, 24}},
        {"jpeg C8 is no frame", jpeg(0xC8, 5, 6, 3), {0, 0, 0, 0}},
        {"jpeg CC is no frame", jpeg(0xCC, 5, 6, 3), {0, 0, 0, 0}},
        {"jpeg after leading bytes", QByteArray(1000, 'x') + jpeg(0xC0, 77, 88, 3), {2, 77, 88, 24}},
        {"jpeg fill bytes before a marker", kSoi + QByteArray(5, '\xFF') + frame(0xC0, 9, 10, 1), {2, 9, 10, 8}},
        {"jpeg frame near the limit", nearLimit, {2, 11, 12, 24}},
        {"jpeg frame past the limit", pastLimit, {0, 0, 0, 0}},
        // The exact bounds: a marker whose code lies at 65,525 is read, one further is not.
        {"jpeg start of image at 65522", QByteArray(65522, 'x') + kSoi + frame(0xC0, 3, 4, 1), {2, 3, 4, 8}},
        {"jpeg start of image at 65523", QByteArray(65523, 'x') + kSoi + frame(0xC0, 3, 4, 1), {0, 0, 0, 0}},
        {"jpeg frame marker at 65524", kSoi + segment(0xE1, 65520) + frame(0xC0, 3, 4, 1), {2, 3, 4, 8}},
        {"jpeg frame marker at 65525", kSoi + segment(0xE1, 65521) + frame(0xC0, 3, 4, 1), {0, 0, 0, 0}},
        {"jpeg without frame", kSoi + kJfif + kEoi, {0, 0, 0, 0}},
        {"jpeg start too late", QByteArray(65530, 'x') + jpeg(0xC0, 1, 1, 1), {0, 0, 0, 0}},
        {"text", QByteArray("Dear member,\nhello.\n"), {0, 0, 0, 0}},
        // Whatever stands at the header's places is taken for the sizes.
        {"text starting BM", QByteArray("BM is a short text"), {4, 0, 0, 0}},
        {"text starting GIF", QByteArray("GIF files are old"), {1, 'e' * 256 + 'l', ' ' * 256 + 's', ('a' & 7) + 1}},
        {"empty", QByteArray(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clsImage image;
        image.ReadImageInfo(write(c.content));
        EXPECT_EQ(image.ImageType(), c.expected.type) << c.name;
        EXPECT_EQ(image.Width(), c.expected.width) << c.name;
        EXPECT_EQ(image.Height(), c.expected.height) << c.name;
        EXPECT_EQ(int(image.Depth()), c.expected.depth) << c.name;
    }
}

TEST_F(ImageHeader, EachReadingStartsFromZero)
{
    clsImage image;
    image.ReadImageInfo(write(png(800, 600, 8, 6)));
    ASSERT_EQ(image.ImageType(), 3);
    image.ReadImageInfo(write("plain text"));
    EXPECT_EQ(image.ImageType(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.Depth(), 0);
}

TEST_F(ImageHeader, AMissingFileRaises53AndIsNotCreated)
{
    const QString path = appPath() + QStringLiteral("/pictures-missing/none.png");
    clsImage image;
    image.ReadImageInfo(write(gif(5, 6, 0)));
    try {
        image.ReadImageInfo(path);
        FAIL() << "no error raised";
    } catch (const pl::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(image.ImageType(), 0) << "the fields were reset before the open";
}

TEST_F(ImageHeader, ADepthAbove255RaisesOverflowAndKeepsWhatWasSet)
{
    struct Case {
        const char* name;
        QByteArray content;
        Expected kept;
    };
    const Case cases[] = {
        {"jpeg with 32 components", jpeg(0xC0, 100, 50, 32), {2, 100, 50, 0}},
        {"png rgb bit depth 86", png(800, 600, 86, 2), {3, 0, 0, 0}},
        {"png grey+alpha bit depth 128", png(800, 600, 128, 4), {3, 0, 0, 0}},
        {"png rgba bit depth 64", png(800, 600, 64, 6), {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clsImage image;
        try {
            image.ReadImageInfo(write(c.content));
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const pl::RuntimeError& e) {
            EXPECT_EQ(e.number(), 6) << c.name;
        }
        EXPECT_EQ(image.ImageType(), c.kept.type) << c.name;
        EXPECT_EQ(image.Width(), c.kept.width) << c.name;
        EXPECT_EQ(image.Height(), c.kept.height) << c.name;
        EXPECT_EQ(image.Depth(), c.kept.depth) << c.name;
    }

    // The largest products still fit.
    clsImage image;
    image.ReadImageInfo(write(png(1, 1, 85, 2)));
    EXPECT_EQ(image.Depth(), 255);
    image.ReadImageInfo(write(jpeg(0xC0, 1, 1, 31)));
    EXPECT_EQ(image.Depth(), 248);
}

// Run in a child process with a time limit: a reader that waits on the pipe fails this test only.
TEST_F(ImageHeader, ANamedPipeIsRefusedAsAFileThatCannotBeRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString pipe = appPath() + QStringLiteral("/pictures/photo.jpg");
    EXPECT_EXIT(
        {
            QDir().mkpath(QFileInfo(pipe).absolutePath());
            if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
                std::_Exit(1);
            ::alarm(20);
            clsImage image;
            try {
                image.ReadImageInfo(pipe);
            } catch (const pl::RuntimeError& e) {
                std::_Exit(e.number());
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(pl::errPathFileAccess), "");
}
