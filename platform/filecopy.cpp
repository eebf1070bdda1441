#include "filecopy.h"

#include "runtimeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pl {

void FileCopy(const QString& source, const QString& target)
{
    const QString sourcePath = QFileInfo(source).canonicalFilePath();
    if (!sourcePath.isEmpty() && sourcePath == QFileInfo(target).canonicalFilePath())
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raise(in.exists() ? errPermissionDenied : errFileNotFound);
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        raise(errPathFileAccess);
}

} // namespace pl
