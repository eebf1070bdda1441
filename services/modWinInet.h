#pragma once

#include <QString>

// Puts the file strFile of the Files folder into "/uploads" on the FTP server of gstrFTPHost
// (passive, binary), as "<member id>-<yyyyMMddHHmm>.xml" for a document, else under its own
// name. Yields to the event loop while it sends. False after a message when the file did not
// arrive; a call made while another file is being sent is refused the same way.
bool gboolFTPUpload(const QString& strFile, const QString& strMemberID, bool bIsDocument);

// Test seams: the server's port (0: the FTP default, 21) and the connection and stall limits
// in seconds (0: the program's own).
void setFtpPortForTesting(int port);
void setFtpTimeoutsForTesting(int connectSeconds, int stallSeconds);
