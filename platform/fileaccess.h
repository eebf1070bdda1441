#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace pl {

// Replaces the file by the bytes in one step, and only once every byte has reached the disk:
// otherwise the old file stays whole. Raises 61 when the disk is full, 75 for any other failure
// (the reason in the description).
void saveFile(const QString& path, const QByteArray& bytes);

enum class OpenResult { Opened, Missing, NotRegular, Refused };

// Opens the file for reading when it is a regular file. A named pipe, a device or a folder is
// not read: a pipe without writer would keep the reader waiting for ever.
OpenResult openRegularFile(QFile& file);

} // namespace pl
