#include "fileaccess.h"

#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pl {

namespace {

// The pieces a streamed save reads and writes at a time.
constexpr qint64 kPieceSize = 1 << 20;

QString accessError(const QString& reason)
{
    return defaultDescription(errPathFileAccess) + QStringLiteral(" (") + reason + QStringLiteral(")");
}

// A full disk is one whether it lacks room or an inode; anything else is an access error.
[[noreturn]] void raiseFailure(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        raise(errDiskFull);
    raise(errPathFileAccess, accessError(QString::fromLocal8Bit(std::strerror(error))));
}

// The file a save replaces: the path, or the end of the links it leads through. A link that
// leads nowhere names the file the save creates.
QString finalTarget(const QString& path)
{
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    return current;
}

bool isLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

QByteArray leftoverName(const QByteArray& target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

// The new file while it is written: without a name where the file system allows it, so that a
// save killed half-way leaves nothing; else under a name beside the target, removed on failure.
class NewFile {
public:
    explicit NewFile(const QByteArray& target)
        : m_target(target)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
        // Such a file is given its name through /proc.
        if (::access("/proc/self/fd", F_OK) == 0) {
            m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
                return;
        }
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = leftoverName(target);
            m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_name.clear();
    }

    ~NewFile()
    {
        const int error = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        errno = error;
    }

    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return m_fd; }

    // Every byte through the descriptor; raises the cause of the first failure. In pieces: the
    // kernel takes several times as long over one write of tens of megabytes as over the same
    // bytes a megabyte at a time.
    void write(const char* data, qint64 size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(std::min(size, kPieceSize)));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                raiseFailure(errno);
            if (written == 0)
                raiseFailure(EIO);
            data += written;
            size -= written;
            m_written += written;
        }
    }

    // Once every byte is on the disk, and the file holds all of them, it takes the target's place.
    void replaceTarget(const struct stat* old)
    {
        if (old)
            ::fchmod(m_fd, old->st_mode & 07777);
        if (::fsync(m_fd) != 0)
            raiseFailure(errno);
        struct stat info;
        if (::fstat(m_fd, &info) != 0)
            raiseFailure(errno);
        if (info.st_size != m_written)
            raise(errPathFileAccess, accessError(QStringLiteral("the file on the disk is not whole")));
        bool placed = false;
        if (m_name.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            // A new file takes its name in one step; one that replaces another is named beside it
            // first, and a kill between the two steps leaves it there, whole.
            if (!old) {
                placed = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) == 0;
                if (!placed && errno != EEXIST)
                    raiseFailure(errno);
            }
            for (int attempt = 0; !placed && attempt < 100 && m_name.isEmpty(); ++attempt) {
                const QByteArray name = leftoverName(m_target);
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                    m_name = name;
                else if (errno != EEXIST)
                    raiseFailure(errno);
            }
            if (!placed && m_name.isEmpty())
                raiseFailure(EEXIST);
        }
        if (!placed && ::rename(m_name.constData(), m_target.constData()) != 0)
            raiseFailure(errno);
        m_name.clear();
        // The move itself reaches the disk.
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    QByteArray m_target;
    QByteArray m_name;
    int m_fd = -1;
    qint64 m_written = 0;
};

// The pieces a writer pushes gather up to this size before they go to the disk: a system call
// for each of a serialiser's few kilobytes would cost more than the bytes themselves.
constexpr qint64 kGatherSize = 256 * 1024;

} // namespace

struct SaveStream::Impl {
    QByteArray target;
    struct stat old = {};
    bool exists = false;
    std::unique_ptr<NewFile> file;
    std::unique_ptr<char[]> gathered;
    qint64 used = 0;
    // False once the save is committed or has failed: no more bytes go in, nothing is committed.
    bool open = false;

    void ensureOpen() const
    {
        if (!open)
            raise(errPathFileAccess, accessError(QStringLiteral("the save has ended")));
    }
};

SaveStream::SaveStream(const QString& path)
    : d(std::make_unique<Impl>())
{
    d->target = QFile::encodeName(finalTarget(path));
    d->exists = ::stat(d->target.constData(), &d->old) == 0;
    if (!d->exists && errno != ENOENT)
        raiseFailure(errno);
    // A pipe, a device or a folder is not replaced by a file, nor is a file we may not write.
    if (d->exists && !S_ISREG(d->old.st_mode))
        raise(errPathFileAccess, accessError(QStringLiteral("not a regular file")));
    if (d->exists && ::access(d->target.constData(), W_OK) != 0)
        raiseFailure(errno);
    d->file = std::make_unique<NewFile>(d->target);
    if (d->file->fd() < 0)
        raiseFailure(errno);
    d->open = true;
}

SaveStream::~SaveStream() = default;

void SaveStream::write(const char* data, qint64 size)
{
    Impl& s = *d;
    s.ensureOpen();
    // Whatever is raised below leaves the save ended.
    s.open = false;
    while (size > 0) {
        if (s.used == 0 && size >= kGatherSize) {
            s.file->write(data, size);
            break;
        }
        if (!s.gathered)
            s.gathered.reset(new char[kGatherSize]);
        const qint64 taken = std::min(size, kGatherSize - s.used);
        std::memcpy(s.gathered.get() + s.used, data, size_t(taken));
        s.used += taken;
        data += taken;
        size -= taken;
        if (s.used == kGatherSize) {
            s.file->write(s.gathered.get(), s.used);
            s.used = 0;
        }
    }
    s.open = true;
}

void SaveStream::commit()
{
    Impl& s = *d;
    s.ensureOpen();
    s.open = false;
    if (s.used > 0)
        s.file->write(s.gathered.get(), s.used);
    s.used = 0;
    s.file->replaceTarget(s.exists ? &s.old : nullptr);
    s.file.reset();
}

void saveFile(const QString& path, const QByteArray& bytes)
{
    // Not through QSaveFile: it buffers small files, and its commit() moves a file whose last
    // buffer never reached a full disk over the old one and reports success. The descriptor tells
    // every failure with its cause.
    SaveStream file(path);
    file.write(bytes);
    file.commit();
}

void saveFile(const QString& path, const ReadPiece& read)
{
    SaveStream file(path);
    const std::unique_ptr<char[]> buffer(new char[kPieceSize]);
    for (;;) {
        const qint64 got = read(buffer.get(), kPieceSize);
        if (got == 0)
            break;
        if (got < 0 || got > kPieceSize)
            raiseFailure(EIO);
        file.write(buffer.get(), got);
    }
    file.commit();
}

void removeLeftoversOfSave(const QString& path)
{
    const QFileInfo target(finalTarget(path));
    const QString name = target.fileName();
    QDir folder = target.dir();
    for (const QString& entry : folder.entryList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        const QStringView letters = QStringView(entry).right(6);
        if (std::all_of(letters.begin(), letters.end(), isLetterOrDigit))
            folder.remove(entry);
    }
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
