#pragma once

#include <QByteArray>
#include <QString>

// Each runs one input through a part of the program the way the program meets it, and returns
// "" when everything held, or what went wrong. The fuzz targets and the tests share them.

// A document file: load, read what the editors read, write as their save does, save, reload
// and compare.
QString runDocumentInput(const QByteArray& bytes);
// The body of a service reply: parsed and its elements read as the reply parsers do.
QString runReplyInput(const QByteArray& bytes);
// A picture file given to the image-header reader.
QString runImageHeaderInput(const QByteArray& bytes);
// The settings store's file: every value read, the member id written, read again and compared.
QString runSettingsInput(const QByteArray& bytes);
