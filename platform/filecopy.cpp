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
    // Streamed: a picture of any size takes the same memory.
    saveFile(target, [&](char* buffer, qint64 size) {
        const qint64 got = in.read(buffer, size);
        if (got < 0)
            raise(errPermissionDenied);
        return got;
    });
}

} // namespace pl
