#include "clsImage.h"

#include "platform/fileaccess.h"
#include "platform/runtimeerror.h"

#include <QFile>
#include <vector>

namespace {

constexpr int kBufferSize = 65536;
// Every index the JPEG walk reads (up to the marker + 8) stays inside the buffer below this.
constexpr int kJpegLimit = 65525;

quint8 toDepth(int bits)
{
    if (bits > 255)
        pl::raise(pl::errOverflow);
    return static_cast<quint8>(bits);
}

} // namespace

qint32 clsImage::MakeWord(quint8 lo, quint8 hi)
{
    return qint32(hi) * 256 + lo;
}

void clsImage::ReadImageInfo(const QString& sFileName)
{
    m_width = 0;
    m_height = 0;
    m_depth = 0;
    m_imageType = Unknown;

    // Bytes past the end of a shorter file stay 0.
    std::vector<quint8> b(kBufferSize, 0);
    {
        QFile file(sFileName);
        switch (pl::openRegularFile(file)) {
        case pl::OpenResult::Opened:
            break;
        case pl::OpenResult::Missing:
            pl::raise(pl::errFileNotFound);
        // A named pipe or a device is no picture file, and reading one may never end.
        case pl::OpenResult::NotRegular:
        case pl::OpenResult::Refused:
            pl::raise(pl::errPathFileAccess);
        }
        qint64 total = 0;
        while (total < kBufferSize) {
            const qint64 got = file.read(reinterpret_cast<char*>(b.data()) + total, kBufferSize - total);
            if (got < 0)
                pl::raise(pl::errPathFileAccess);
            if (got == 0)
                break;
            total += got;
        }
    }

    if (b[0] == 137 && b[1] == 'P' && b[2] == 'N') {
        m_imageType = Png;
        switch (b[25]) {
        case 0:
            m_depth = b[24];
            break;
        case 2:
            m_depth = toDepth(b[24] * 3);
            break;
        case 3:
            m_depth = 8;
            break;
        case 4:
            m_depth = toDepth(b[24] * 2);
            break;
        case 6:
            m_depth = toDepth(b[24] * 4);
            break;
        default:
            m_imageType = Unknown;
            break;
        }
        if (m_imageType == Png) {
            m_width = MakeWord(b[19], b[18]);
            m_height = MakeWord(b[23], b[22]);
        }
    }

    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        m_imageType = Gif;
        m_width = MakeWord(b[6], b[7]);
        m_height = MakeWord(b[8], b[9]);
        m_depth = (b[10] & 7) + 1;
    }

    if (b[0] == 'B' && b[1] == 'M') {
        m_imageType = Bmp;
        m_width = MakeWord(b[18], b[19]);
        m_height = MakeWord(b[22], b[23]);
        m_depth = b[28];
    }

    if (m_imageType != Unknown)
        return;

    // JPEG: the start of image may lie anywhere below the limit.
    int p = 0;
    while (!(b[p] == 0xFF && b[p + 1] == 0xD8 && b[p + 2] == 0xFF) && p < kJpegLimit)
        ++p;
    p += 2;
    if (p >= kJpegLimit)
        return;

    for (;;) {
        if (b[p] == 0xFF && b[p + 1] != 0xFF) {
            const int m = p + 1;
            const quint8 marker = b[m];
            const bool startOfFrame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame) {
                m_imageType = Jpeg;
                m_height = MakeWord(b[m + 5], b[m + 4]);
                m_width = MakeWord(b[m + 7], b[m + 6]);
                m_depth = toDepth(b[m + 8] * 8);
                return;
            }
            p = m + MakeWord(b[m + 2], b[m + 1]);
            if (p >= kJpegLimit)
                return;
        } else {
            ++p;
            if (p >= kJpegLimit)
                return;
        }
    }
}
