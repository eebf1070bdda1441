#pragma once

#include <QString>

// How a transfer of one file ended.
enum class FtpResult {
    Sent,         // every byte went out, the server read them to the end and confirmed it
    Busy,         // another file is being sent: this one was refused
    NoFile,       // not a plain name of a readable file in Files
    NoSession,    // the transfer module (libcurl) could not be loaded or set up
    NoConnection, // no login: the server was not reached or refused the account
    NotUploaded,  // logged in, but the file did not arrive whole
};

// Puts the file strFile of the Files folder into "/uploads" on the FTP server of gstrFTPHost
// (passive, binary), as "<member id>-<yyyyMMddHHmm>.xml" for a document, else under its own
// name. Yields to the event loop while it sends; a call made meanwhile is refused as Busy.
// Shows nothing; an error of the program (out of memory, say) is thrown.
FtpResult ftpTransfer(const QString& strFile, const QString& strMemberID, bool bIsDocument);
// The member's text for a result other than Sent.
QString ftpMessage(FtpResult result);

// ftpTransfer, with the message or the error report shown when the file did not arrive.
bool gboolFTPUpload(const QString& strFile, const QString& strMemberID, bool bIsDocument);

// Test seams: the server's port (0: the FTP default, 21) and the connection and stall limits
// in seconds (0: the program's own).
void setFtpPortForTesting(int port);
void setFtpTimeoutsForTesting(int connectSeconds, int stallSeconds);
