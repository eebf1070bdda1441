#include "modWinInet.h"

#include "modPelmor.h"
#include "platform/doevents.h"
#include "platform/msgbox.h"
#include "platform/reentryguard.h"
#include "platform/runtimeerror.h"
#include "transfermodule.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <new>

namespace {

constexpr int kDefaultFtpPort = 21;
constexpr long kConnectSeconds = 30;
// A transfer or a reply that makes no progress for this long is given up.
constexpr long kStallSeconds = 60;

int ftpPort = 0;
int connectSecondsSet = 0;
int stallSecondsSet = 0;
bool uploadRunning = false;

// A name of a file directly in Files: never a path that leads elsewhere.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

FtpResult upload(const QString& strFile, const QString& strMemberID, bool bIsDocument)
{
    const QString remoteName = bIsDocument ? strMemberID + QLatin1Char('-')
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".xml")
                                           : strFile;
    // A name taken from a document must not reach outside Files here, nor outside "/uploads"
    // on the server.
    if (!isPlainName(strFile) || !isPlainName(remoteName))
        return FtpResult::NoFile;
    QFile file(filesFolder() + strFile);
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FtpResult::NoFile;

    UploadOrder order;
    order.url = "ftp://" + gstrFTPHost.toUtf8() + ':' + QByteArray::number(ftpPort > 0 ? ftpPort : kDefaultFtpPort)
        + "/%2Fuploads/" + QUrl::toPercentEncoding(remoteName);
    order.user = gstrFTPUser.toUtf8();
    order.password = gstrFTPPassword.toUtf8();
    order.connectSeconds = connectSecondsSet > 0 ? connectSecondsSet : kConnectSeconds;
    order.stallSeconds = stallSecondsSet > 0 ? stallSecondsSet : kStallSeconds;
    TransferModule* transfers = transferModule();
    if (!transfers)
        return FtpResult::NoSession;
    switch (transfers->upload(file, order, pl::DoEvents)) {
    case UploadOutcome::Sent:
        return FtpResult::Sent;
    case UploadOutcome::NotSetUp:
        return FtpResult::NoSession;
    case UploadOutcome::NotLoggedIn:
        return FtpResult::NoConnection;
    case UploadOutcome::NotSent:
        break;
    }
    return FtpResult::NotUploaded;
}

} // namespace

FtpResult ftpTransfer(const QString& strFile, const QString& strMemberID, bool bIsDocument)
{
    // The yields let a second upload start from a window event; it must not run inside this one.
    const pl::ReentryGuard sending(uploadRunning);
    if (!sending.entered())
        return FtpResult::Busy;
    return upload(strFile, strMemberID, bIsDocument);
}

QString ftpMessage(FtpResult result)
{
    switch (result) {
    case FtpResult::Sent:
        return {};
    case FtpResult::NoSession:
        return QStringLiteral("Can not open internet connection.");
    case FtpResult::NoConnection:
        return QStringLiteral("Could not establish FTP connection.");
    case FtpResult::Busy:
    case FtpResult::NoFile:
    case FtpResult::NotUploaded:
        break;
    }
    return QStringLiteral("Could not upload the file to the FTP server.");
}

bool gboolFTPUpload(const QString& strFile, const QString& strMemberID, bool bIsDocument)
{
    try {
        const FtpResult result = ftpTransfer(strFile, strMemberID, bIsDocument);
        if (result == FtpResult::Sent)
            return true;
        pl::MsgBox(ftpMessage(result), pl::vbOKOnly | pl::vbInformation, gstrAppTitle);
    } catch (const pl::RuntimeError& error) {
        showErrorReport(error, QStringLiteral("gboolFTPUpload"));
    } catch (const std::bad_alloc&) {
        showErrorReport(pl::RuntimeError(7, QStringLiteral("Out of memory")), QStringLiteral("gboolFTPUpload"));
    }
    return false;
}

void setFtpPortForTesting(int port)
{
    ftpPort = port;
}

void setFtpTimeoutsForTesting(int connectSeconds, int stallSeconds)
{
    connectSecondsSet = connectSeconds;
    stallSecondsSet = stallSeconds;
}
