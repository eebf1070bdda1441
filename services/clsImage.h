#pragma once

#include <QString>
#include <QtGlobal>

// Tells the type, pixel size and colour depth of a PNG, GIF, BMP or JPEG file from its first
// 65,536 bytes, without decoding the picture.
class clsImage {
public:
    enum Type : qint32 { Unknown = 0, Gif = 1, Jpeg = 2, Png = 3, Bmp = 4 };

    qint32 Width() const { return m_width; }
    qint32 Height() const { return m_height; }
    quint8 Depth() const { return m_depth; }
    qint32 ImageType() const { return m_imageType; }

    // Fills the four fields. A file that cannot be read raises its run-time error (53 when it
    // does not exist, no file is created; 75 for anything but a regular file); a depth above 255 raises the overflow
    // error, and the fields set before it keep their values.
    void ReadImageInfo(const QString& sFileName);

private:
    static qint32 MakeWord(quint8 lo, quint8 hi);

    qint32 m_width = 0;
    qint32 m_height = 0;
    quint8 m_depth = 0;
    qint32 m_imageType = Unknown;
};
