#include "runtimeerror.h"

namespace pl {

RuntimeError::RuntimeError(int number, QString description)
    : m_number(number)
    , m_description(description.isEmpty() ? defaultDescription(number) : std::move(description))
    , m_what(QString::number(number).toUtf8() + ": " + m_description.toUtf8())
{
}

QString defaultDescription(int number)
{
    switch (number) {
    case errOverflow:
        return QStringLiteral("Overflow");
    case errFileNotFound:
        return QStringLiteral("File not found");
    case errDiskFull:
        return QStringLiteral("Disk full");
    case errPermissionDenied:
        return QStringLiteral("Permission denied");
    case errPathFileAccess:
        return QStringLiteral("Path/File access error");
    case errObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case errInvalidPicture:
        return QStringLiteral("Invalid picture");
    case errCancel:
        return QStringLiteral("Cancel was selected.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void raise(int number, const QString& description)
{
    throw RuntimeError(number, description);
}

QString errorReportText(const RuntimeError& error, const QString& procedure)
{
    const QString crlf = QStringLiteral("\r\n");
    return QString::number(error.number()) + crlf + crlf + error.description() + crlf + crlf + procedure;
}

} // namespace pl
