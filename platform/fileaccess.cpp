#include "fileaccess.h"

#include "runtimeerror.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pl {

namespace {

QString accessError(const QString& reason)
{
    return defaultDescription(errPathFileAccess) + QStringLiteral(" (") + reason + QStringLiteral(")");
}

// Writes every byte through the descriptor; 0 when all of them are on the disk, else the errno.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // In pieces: the kernel takes several times as long over one write of tens of megabytes
        // as over the same bytes a megabyte at a time.
        const ssize_t written = ::write(fd, data, size_t(std::min<qsizetype>(left, 1 << 20)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

void saveFile(const QString& path, const QByteArray& bytes)
{
    // Written beside the old file and moved over it in one step.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        raise(errPathFileAccess, accessError(file.errorString()));
    // Not through QSaveFile::write: it buffers small files, and its commit() moves a file whose last
    // buffer never reached a full disk over the old one and reports success. The descriptor tells
    // every failure with its cause.
    if (const int failure = writeAll(file.handle(), bytes)) {
        file.cancelWriting();
        if (failure == ENOSPC || failure == EDQUOT)
            raise(errDiskFull);
        raise(errPathFileAccess, accessError(QString::fromLocal8Bit(std::strerror(failure))));
    }
    if (!file.commit())
        raise(errPathFileAccess, accessError(file.errorString()));
}

OpenResult openRegularFile(QFile& file)
{
    // Opened without waiting (a pipe would wait for a writer), then looked at before any read.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Refused;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenResult::Refused;
    }
    return OpenResult::Opened;
}

} // namespace pl
