#include "curlupload.h"

#include "curloptions.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>
#include <memory>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {

// Longest wait for the sockets before the loop looks at the window events again, and the
// least time between two yields (each yield costs time the transfer could use).
constexpr int kPollMs = 10;
constexpr qint64 kYieldMs = 10;
// Fewer, larger writes: the loopback and fast links are limited by the calls, not the wire.
constexpr long kUploadBufferBytes = 512 * 1024;
// libcurl waits for the server's last reply without returning. The end of the file is held
// back until the server has taken all but this much, so that the wait stays short.
constexpr int kEndHeldUntilUnsentBytes = 16 * 1024;

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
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
    QIODevice* file = nullptr;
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
            curl_multi_remove_handle(multi.get(), easy.get());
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
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
                finish(CURLE_FAILED_INIT);
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued))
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
            curl_easy_pause(easy.get(), CURLPAUSE_CONT);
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
    const qint64 got = t->file->read(buffer, qint64(size * count));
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
bool setUpTransfer(Transfer& t, const UploadOrder& order)
{
    t.multi.reset(curl_multi_init());
    t.easy.reset(curl_easy_init());
    if (!t.multi || !t.easy)
        return false;
    CURL* e = t.easy.get();
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(setOption<CURLOPT_URL>(e, order.url.constData()));
    set(setOption<CURLOPT_PROTOCOLS_STR>(e, "ftp"));
    set(setOption<CURLOPT_PROXY>(e, "")); // a direct connection, whatever the environment says
    set(setOption<CURLOPT_NOSIGNAL>(e, 1));
    set(setOption<CURLOPT_USERNAME>(e, order.user.constData()));
    set(setOption<CURLOPT_PASSWORD>(e, order.password.constData()));
    set(setOption<CURLOPT_FTPPORT>(e, nullptr)); // passive
    set(setOption<CURLOPT_TRANSFERTEXT>(e, 0));  // binary
    set(setOption<CURLOPT_FTP_FILEMETHOD>(e, CURLFTPMETHOD_SINGLECWD));
    set(setOption<CURLOPT_FTP_CREATE_MISSING_DIRS>(e, CURLFTP_CREATE_DIR_NONE));
    set(setOption<CURLOPT_UPLOAD>(e, 1));
    set(setOption<CURLOPT_READFUNCTION>(e, readLocalFile));
    set(setOption<CURLOPT_READDATA>(e, &t));
    set(setOption<CURLOPT_SOCKOPTFUNCTION>(e, socketOpened));
    set(setOption<CURLOPT_SOCKOPTDATA>(e, &t));
    set(setOption<CURLOPT_CLOSESOCKETFUNCTION>(e, socketClosing));
    set(setOption<CURLOPT_CLOSESOCKETDATA>(e, &t));
    set(setOption<CURLOPT_UPLOAD_BUFFERSIZE>(e, kUploadBufferBytes));
    set(setOption<CURLOPT_PREREQFUNCTION>(e, markLoggedIn));
    set(setOption<CURLOPT_PREREQDATA>(e, &t));
    set(setOption<CURLOPT_CONNECTTIMEOUT>(e, order.connectSeconds));
    set(setOption<CURLOPT_SERVER_RESPONSE_TIMEOUT>(e, order.stallSeconds));
    set(setOption<CURLOPT_LOW_SPEED_LIMIT>(e, 1));
    set(setOption<CURLOPT_LOW_SPEED_TIME>(e, order.stallSeconds));
    if (!ok)
        return false;
    t.stallMs = order.stallSeconds * 1000;
    if (curl_multi_add_handle(t.multi.get(), e) != CURLM_OK)
        return false;
    t.added = true;
    return true;
}

// Sends the file, letting the caller's events run every few milliseconds meanwhile.
void runTransfer(Transfer& t, const std::function<void()>& yield)
{
    // A modal loop opened by a window event (a message box) would stop this loop; the timer
    // keeps the transfer going inside it.
    QTimer keeper;
    keeper.setInterval(kPollMs);
    QObject::connect(&keeper, &QTimer::timeout, [&t] { t.pump(); });
    keeper.start();

    yield();
    QElapsedTimer sinceYield;
    sinceYield.start();
    t.pump();
    while (!t.done) {
        int ready = 0;
        // While the end is held back libcurl waits on no socket: look again soon.
        curl_multi_poll(t.multi.get(), nullptr, 0, t.endHeld ? 1 : kPollMs, &ready);
        t.pump();
        if (sinceYield.elapsed() >= kYieldMs) {
            yield();
            sinceYield.restart();
        }
    }
}

} // namespace

UploadOutcome curlUpload(QIODevice& file, const UploadOrder& order, const std::function<void()>& yield)
{
    Transfer t;
    t.file = &file;
    if (!setUpTransfer(t, order))
        return UploadOutcome::NotSetUp;
    runTransfer(t, yield);
    if (t.result == CURLE_OK)
        return UploadOutcome::Sent;
    return t.loggedIn ? UploadOutcome::NotSent : UploadOutcome::NotLoggedIn;
}
