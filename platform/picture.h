#pragma once

#include <QPixmap>
#include <QString>

class QLabel;

namespace pl {

// Loads a picture file (JPEG, GIF, BMP, PNG). A missing file, or anything but a regular file,
// raises error 53, an unreadable one 70, a file that is no picture the invalid-picture error.
QPixmap LoadPicture(const QString& path);

// An image box: shows a picture scaled to fit the box with its proportions kept, or nothing.
void setPicture(QLabel* box, const QPixmap& picture);
void clearPicture(QLabel* box);
// The picture as it was given, before scaling; null when the box shows none.
QPixmap pictureOf(const QLabel* box);
bool hasPicture(const QLabel* box);

} // namespace pl
