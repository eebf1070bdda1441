#include "modWinInet.h"

#include "curlapi.h"
#include "modPelmor.h"
#include "platform/doevents.h"
#include "platform/msgbox.h"
#include "platform/reentryguard.h"
#include "platform/runtimeerror.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <new>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {

constexpr int kDefaultFtpPort = 21;
constexpr long kConnectSeconds = 30;
// A transfer or a reply that makes no progress for this long is given up.
constexpr long kStallSeconds = 60;
// Longest wait for the sockets before the loop looks at the window events again, and the
// least time between two yields (each yield costs time the transfer could use).
constexpr int kPollMs = 10;
constexpr qint64 kYieldMs = 10;
// Fewer, larger writes: the loopback and fast links are limited by the calls, not the wire.
constexpr long kUploadBufferBytes = 512 * 1024;
// libcurl waits for the server's last reply without returning. The end of the file is held
// back until the server has taken all but this much, so that the wait stays short.
constexpr int kEndHeldUntilUnsentBytes = 16 * 1024;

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

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curlApi()->multi_cleanup(multi); }
};
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curlApi()->easy_cleanup(easy); }
};

// Bytes given to the connection that the server has not taken yet; -1 when unknown.
int unsentBytes(curl_socket_t socket)
{
#ifdef __linux__
    int queued = 0;
    if (socket != CURL_SOCKET_BAD && ioctl(socket, SIOCOUTQ, &queued) == 0)
        return queued;
#else
    (void)socket;
#endif
    return -1;
}

// The server has dropped the connection: nothing more will be taken.
bool socketBroken(curl_socket_t socket)
{
    pollfd watched{socket, POLLOUT, 0};
    return socket != CURL_SOCKET_BAD && poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

// What the server's end of the data connection says of the file, once the file's end went out.
enum class DataVerdict {
    Pending, // not closed yet, or bytes still unacknowledged
    Taken,   // every byte acknowledged, and the end closed in order after it
    Refused, // reset: the server closed it with bytes it never read, or it broke
};

DataVerdict dataVerdict(curl_socket_t socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (socket == CURL_SOCKET_BAD || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return DataVerdict::Refused;
    char bytes[512];
    const ssize_t got = recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? DataVerdict::Pending : DataVerdict::Refused;
    if (got > 0)
        return DataVerdict::Pending; // nothing comes back on an upload's connection: passed over
    return unsentBytes(socket) > 0 ? DataVerdict::Pending : DataVerdict::Taken;
}

// One file on its way: the handles, the local file and what the transfer has come to.
struct Transfer {
    std::unique_ptr<CURLM, CurlMultiDeleter> multi;
    std::unique_ptr<CURL, CurlEasyDeleter> easy;
    QFile file;
    curl_socket_t dataSocket = CURL_SOCKET_BAD;
    // The data connection once libcurl is done with it: shut for sending, kept open until the
    // server has closed its end, which tells whether it read the file to its end.
    curl_socket_t heldDataSocket = CURL_SOCKET_BAD;
    bool fileEnded = false;
    bool awaitingData = false;
    QElapsedTimer sinceAwaitingData;
    bool added = false;
    bool loggedIn = false;
    bool endHeld = false;
    bool endReleased = false;
    bool done = false;
    bool pumping = false;
    CURLcode result = CURLE_OK;
    qint64 stallMs = 0;
    int lastUnsent = -1;
    QElapsedTimer sinceUnsentFell;

    ~Transfer()
    {
        if (added)
            curlApi()->multi_remove_handle(multi.get(), easy.get());
        // Here, while the members the socket callbacks use are still there.
        easy.reset();
        multi.reset();
        if (heldDataSocket != CURL_SOCKET_BAD)
            ::close(heldDataSocket);
    }

    // Moves the transfer on as far as the sockets allow without waiting.
    void pump()
    {
        if (done || pumping)
            return;
        pumping = true;
        if (awaitingData) {
            awaitDataVerdict();
            pumping = false;
            return;
        }
        if (endHeld)
            releaseEnd();
        if (!done) {
            int running = 0;
            if (curlApi()->multi_perform(multi.get(), &running) != CURLM_OK)
                finish(CURLE_FAILED_INIT);
        }
        int queued = 0;
        while (CURLMsg* msg = curlApi()->multi_info_read(multi.get(), &queued))
            if (msg->msg == CURLMSG_DONE)
                finish(msg->data.result);
        pumping = false;
    }

    // Called by the read callback at the end of the file: true to hold the end back.
    bool holdEnd()
    {
        const int unsent = unsentBytes(dataSocket);
        if (endReleased || unsent <= kEndHeldUntilUnsentBytes)
            return false;
        endHeld = true;
        lastUnsent = unsent;
        sinceUnsentFell.start();
        return true;
    }

    void releaseEnd()
    {
        const int unsent = unsentBytes(dataSocket);
        if (unsent < lastUnsent) {
            lastUnsent = unsent;
            sinceUnsentFell.restart();
        }
        if (unsent <= kEndHeldUntilUnsentBytes || socketBroken(dataSocket)) {
            // Let libcurl finish: it reads the server's verdict.
            endHeld = false;
            endReleased = true;
            curlApi()->easy_pause(easy.get(), CURLPAUSE_CONT);
        } else if (sinceUnsentFell.elapsed() > stallMs) {
            finish(CURLE_OPERATION_TIMEDOUT); // the server stopped taking the file
        }
    }

    void finish(CURLcode code)
    {
        // The server's 226 is not enough: a server that stopped reading may still say it.
        if (code == CURLE_OK && !awaitingData) {
            awaitingData = true;
            sinceAwaitingData.start();
            awaitDataVerdict();
            return;
        }
        done = true;
        result = code;
    }

    void awaitDataVerdict()
    {
        switch (dataVerdict(heldDataSocket)) {
        case DataVerdict::Taken:
            done = true;
            result = CURLE_OK;
            break;
        case DataVerdict::Refused:
            done = true;
            result = CURLE_SEND_ERROR;
            break;
        case DataVerdict::Pending:
            if (sinceAwaitingData.elapsed() > stallMs) {
                done = true;
                result = CURLE_OPERATION_TIMEDOUT;
            }
            break;
        }
    }
};

size_t readLocalFile(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* t = static_cast<Transfer*>(userdata);
    const qint64 got = t->file.read(buffer, qint64(size * count));
    if (got < 0)
        return CURL_READFUNC_ABORT;
    if (got == 0 && t->holdEnd())
        return CURL_READFUNC_PAUSE;
    if (got == 0)
        t->fileEnded = true;
    return size_t(got);
}

// The data connection is the last socket opened.
int socketOpened(void* clientp, curl_socket_t socket, curlsocktype)
{
    static_cast<Transfer*>(clientp)->dataSocket = socket;
    return CURL_SOCKOPT_OK;
}

// libcurl closes the data connection as soon as the file's end is out, before it reads the
// server's answer: that one is only shut for sending, and kept to hear how the server ends it.
int socketClosing(void* clientp, curl_socket_t socket)
{
    auto* t = static_cast<Transfer*>(clientp);
    if (socket == t->dataSocket && t->fileEnded && t->heldDataSocket == CURL_SOCKET_BAD) {
        ::shutdown(socket, SHUT_WR);
        t->heldDataSocket = socket;
        return 0;
    }
    return ::close(socket);
}

// Called once the login stood, before the folder change and the put.
int markLoggedIn(void* clientp, char*, char*, int, int)
{
    static_cast<Transfer*>(clientp)->loggedIn = true;
    return CURL_PREREQFUNC_OK;
}

// The handles of one upload with every option set; false when libcurl refuses any of it.
bool setUpTransfer(Transfer& t, const QByteArray& url, const QString& user, const QString& password)
{
    const CurlApi* curl = curlApi();
    if (!curl)
        return false;
    t.multi.reset(curl->multi_init());
    t.easy.reset(curl->easy_init());
    if (!t.multi || !t.easy)
        return false;
    CURL* e = t.easy.get();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    const long connectSeconds = connectSecondsSet > 0 ? connectSecondsSet : kConnectSeconds;
    const long stallSeconds = stallSecondsSet > 0 ? stallSecondsSet : kStallSeconds;
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl->easy_setopt(e, CURLOPT_URL, url.constData()));
    set(curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp"));
    set(curl->easy_setopt(e, CURLOPT_PROXY, "")); // a direct connection, whatever the environment says
    set(curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl->easy_setopt(e, CURLOPT_USERNAME, userBytes.constData()));
    set(curl->easy_setopt(e, CURLOPT_PASSWORD, passwordBytes.constData()));
    set(curl->easy_setopt(e, CURLOPT_FTPPORT, nullptr)); // passive
    set(curl->easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L)); // binary
    set(curl->easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD)));
    set(curl->easy_setopt(e, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE)));
    set(curl->easy_setopt(e, CURLOPT_UPLOAD, 1L));
    set(curl->easy_setopt(e, CURLOPT_READFUNCTION, readLocalFile));
    set(curl->easy_setopt(e, CURLOPT_READDATA, &t));
    set(curl->easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, socketOpened));
    set(curl->easy_setopt(e, CURLOPT_SOCKOPTDATA, &t));
    set(curl->easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, socketClosing));
    set(curl->easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &t));
    set(curl->easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes));
    set(curl->easy_setopt(e, CURLOPT_PREREQFUNCTION, markLoggedIn));
    set(curl->easy_setopt(e, CURLOPT_PREREQDATA, &t));
    set(curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT, connectSeconds));
    set(curl->easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds));
    set(curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds));
    if (!ok)
        return false;
    t.stallMs = stallSeconds * 1000;
    if (curl->multi_add_handle(t.multi.get(), e) != CURLM_OK)
        return false;
    t.added = true;
    return true;
}

// Sends the file, letting the window events run every few milliseconds meanwhile.
void runTransfer(Transfer& t)
{
    // A modal loop opened by a window event (a message box) would stop this loop; the timer
    // keeps the transfer going inside it.
    QTimer keeper;
    keeper.setInterval(kPollMs);
    QObject::connect(&keeper, &QTimer::timeout, [&t] { t.pump(); });
    keeper.start();

    pl::DoEvents();
    QElapsedTimer sinceYield;
    sinceYield.start();
    t.pump();
    while (!t.done) {
        int ready = 0;
        // While the end is held back libcurl waits on no socket: look again soon.
        curlApi()->multi_poll(t.multi.get(), nullptr, 0, t.endHeld ? 1 : kPollMs, &ready);
        t.pump();
        if (sinceYield.elapsed() >= kYieldMs) {
            pl::DoEvents();
            sinceYield.restart();
        }
    }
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
    Transfer t;
    t.file.setFileName(filesFolder() + strFile);
    if (!QFileInfo(t.file.fileName()).isFile() || !t.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FtpResult::NoFile;

    const QByteArray url = "ftp://" + gstrFTPHost.toUtf8() + ':'
        + QByteArray::number(ftpPort > 0 ? ftpPort : kDefaultFtpPort) + "/%2Fuploads/"
        + QUrl::toPercentEncoding(remoteName);
    if (!setUpTransfer(t, url, gstrFTPUser, gstrFTPPassword))
        return FtpResult::NoSession;
    runTransfer(t);
    if (t.result == CURLE_OK)
        return FtpResult::Sent;
    return t.loggedIn ? FtpResult::NotUploaded : FtpResult::NoConnection;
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
