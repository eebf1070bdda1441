#pragma once

#include <QString>

namespace pl {

// Copies a file, replacing the target in one step: a failed copy never leaves half a file. The
// bytes go through in pieces, so a picture of any size takes the same memory. A file copied onto
// itself is left as it is. Raises 53 (no source), 70 (unreadable source, or no regular file),
// 61 (disk full) or 75 (target not written).
void FileCopy(const QString& source, const QString& target);

} // namespace pl
