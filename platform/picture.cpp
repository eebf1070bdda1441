#include "picture.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>

namespace pl {

QPixmap LoadPicture(const QString& path)
{
    // Only a regular file is read: a named pipe would keep the reader waiting.
    QFile file(path);
    switch (openRegularFile(file)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
    case OpenResult::NotRegular:
        raise(errFileNotFound);
    case OpenResult::Refused:
        raise(errPermissionDenied);
    }
    // The reader still takes the file's name for a hint of its format.
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull())
        raise(errInvalidPicture);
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
