#include "runtimeerror.h"

#include <QHash>

namespace pl {

RuntimeError::RuntimeError(int number, QString description)
    : m_number(number)
    , m_description(description.isEmpty() ? defaultDescription(number) : std::move(description))
    , m_what(QString::number(number).toUtf8() + ": " + m_description.toUtf8())
{
}

QString defaultDescription(int number)
{
    static const QHash<int, QString> descriptions = {
        {errOverflow, QStringLiteral("Overflow")},
        {errFileNotFound, QStringLiteral("File not found")},
        {errDiskFull, QStringLiteral("Disk full")},
        {errPermissionDenied, QStringLiteral("Permission denied")},
        {errPathFileAccess, QStringLiteral("Path/File access error")},
        {errObjectNotSet, QStringLiteral("Object variable or With block variable not set")},
        {errInvalidPicture, QStringLiteral("Invalid picture")},
    };
    return descriptions.value(number, QStringLiteral("Application-defined or object-defined error"));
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
