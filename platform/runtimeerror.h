#pragma once

#include <QString>
#include <exception>

namespace pl {

// Error numbers the program tells apart; each keeps the meaning it had on the original platform.
enum ErrorNumber : int {
    errOverflow = 6,
    errFileNotFound = 53,
    errDiskFull = 61,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errObjectNotSet = 91,
    errInvalidPicture = 481,
};

// A run-time error: a number and a description, raised as an exception and trapped by the
// handlers that the program gives an error report.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(int number, QString description = {});

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

QString defaultDescription(int number);

[[noreturn]] void raise(int number, const QString& description = {});

// The text of the program's error report: number, blank line, description, blank line, procedure.
QString errorReportText(const RuntimeError& error, const QString& procedure);

} // namespace pl
