#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QFile;

namespace pl {

// Replaces the file by the bytes in one step, and only once every byte has reached the disk:
// otherwise the old file stays whole. The new file is written beside the old one (the target of a
// link, when the path is one) and moved over it. A path that names anything but a regular file,
// itself or through a link, is refused before anything is written. Raises 61 when the disk is
// full (no room or no free inode), 75 for any other failure (the reason in the description).
void saveFile(const QString& path, const QByteArray& bytes);

// The same, with the bytes handed out in pieces: `read` fills the buffer given and returns how
// many bytes it put there, 0 at the end. Memory stays the same whatever the file's size. An error
// that `read` raises ends the save, the old file whole.
using ReadPiece = std::function<qint64(char* buffer, qint64 size)>;
void saveFile(const QString& path, const ReadPiece& read);

// The same save, with the bytes pushed in pieces by a writer that makes them as it goes: the
// path is looked at (and refused as saveFile refuses it) and the new file opened beside the old
// one when it is made, the bytes written go into the new file, and commit() puts it in the old
// one's place once every byte is on the disk. Dropped without commit(), after a failure or not,
// it leaves the old file whole and nothing beside it. Memory stays the same whatever the file's
// size. Raises as saveFile does; after a failure it takes no more bytes and commits nothing.
class SaveStream {
public:
    explicit SaveStream(const QString& path);
    ~SaveStream();
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    void write(const char* data, qint64 size);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Removes what saves of the path that were killed half-way left beside its file: a file named as
// it, a dot and six letters or digits. Only for a path that no other save writes meanwhile.
void removeLeftoversOfSave(const QString& path);

enum class OpenResult { Opened, Missing, NotRegular, Refused };

// Opens the file for reading when it is a regular file. A named pipe, a device or a folder is
// not read: a pipe without writer would keep the reader waiting for ever.
OpenResult openRegularFile(QFile& file);

} // namespace pl
