#include "picture.h"

#include "runtimeerror.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

namespace pl {

QPixmap LoadPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        raise(errFileNotFound);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::DeviceError && !info.isReadable())
            raise(errPermissionDenied);
        raise(errInvalidPicture);
    }
    return QPixmap::fromImage(image);
}

void setPicture(QLabel* box, const QPixmap& picture)
{
    box->setScaledContents(true);
    box->setPixmap(picture);
}

void clearPicture(QLabel* box)
{
    box->setPixmap(QPixmap());
}

bool hasPicture(const QLabel* box)
{
    return !box->pixmap().isNull();
}

} // namespace pl
