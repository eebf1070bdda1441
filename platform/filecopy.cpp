#include "filecopy.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QFile>
#include <QFileInfo>

namespace pl {

void FileCopy(const QString& source, const QString& target)
{
    const QString sourcePath = QFileInfo(source).canonicalFilePath();
    if (!sourcePath.isEmpty() && sourcePath == QFileInfo(target).canonicalFilePath())
        return;
    QFile in(source);
    switch (openRegularFile(in)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
        raise(errFileNotFound);
    case OpenResult::NotRegular:
    case OpenResult::Refused:
        raise(errPermissionDenied);
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        raise(errPermissionDenied);
    saveFile(target, bytes);
}

} // namespace pl
