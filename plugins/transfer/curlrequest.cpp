#include "curlrequest.h"

#include "curloptions.h"

#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The handles of the request and the watches on its sockets: libcurl says which socket it waits
// on and for how long, the event loop says when a socket is ready or the time has come.
class CurlRequest : public RequestTransfer {
public:
    CurlRequest(QObject* owner, std::function<void(RequestReply)> replied, qint64 limitBytes)
        : owner(owner)
        , replied(std::move(replied))
        , limitBytes(limitBytes)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, owner, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }
    ~CurlRequest() override { close(); }

    bool open(const RequestOrder& order);

private:
    void act(curl_socket_t socket, int events);
    void finish(CURLcode result);
    void close();
    void watch(QSocketNotifier*& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool on);
    void forget(curl_socket_t socket);
    static int socketChanged(CURL*, curl_socket_t socket, int what, void* clientp, void*);
    static int timerChanged(CURLM*, long timeoutMs, void* clientp);
    static size_t received(char* data, size_t size, size_t count, void* userdata);
    static int progressed(void* clientp, curl_off_t, curl_off_t receivedBytes, curl_off_t, curl_off_t);

    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    QObject* owner;
    std::function<void(RequestReply)> replied;
    qint64 limitBytes;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    bool done = false;
    QByteArray body;
    QTimer timer;
    QHash<curl_socket_t, Watch> watches;
};

void dropNotifier(QSocketNotifier*& notifier)
{
    if (!notifier)
        return;
    // It may be the one whose signal runs now: it goes once the event loop has it back.
    notifier->disconnect();
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

int CurlRequest::socketChanged(CURL*, curl_socket_t socket, int what, void* clientp, void*)
{
    auto* r = static_cast<CurlRequest*>(clientp);
    if (what == CURL_POLL_REMOVE) {
        r->forget(socket);
        return 0;
    }
    Watch& w = r->watches[socket];
    r->watch(w.read, socket, QSocketNotifier::Read, (what & CURL_POLL_IN) != 0);
    r->watch(w.write, socket, QSocketNotifier::Write, (what & CURL_POLL_OUT) != 0);
    return 0;
}

// The body as decoded: past the limit the transfer stops (a short count is a write error).
size_t CurlRequest::received(char* data, size_t size, size_t count, void* userdata)
{
    auto* r = static_cast<CurlRequest*>(userdata);
    const size_t bytes = size * count;
    if (qint64(bytes) > r->limitBytes - r->body.size())
        return 0;
    r->body.append(data, qsizetype(bytes));
    return bytes;
}

// The body as it came, before decompression: a compressed stream that decodes to little must
// not run on either.
int CurlRequest::progressed(void* clientp, curl_off_t, curl_off_t receivedBytes, curl_off_t, curl_off_t)
{
    return receivedBytes > static_cast<CurlRequest*>(clientp)->limitBytes ? 1 : 0;
}

int CurlRequest::timerChanged(CURLM*, long timeoutMs, void* clientp)
{
    auto* r = static_cast<CurlRequest*>(clientp);
    if (timeoutMs < 0)
        r->timer.stop();
    else
        r->timer.start(int(std::min(timeoutMs, long(INT_MAX))));
    return 0;
}

bool CurlRequest::open(const RequestOrder& order)
{
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy)
        return false;
    const QByteArray& url = order.url;
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(setOption<CURLOPT_URL>(easy, url.constData()));
    set(setOption<CURLOPT_PROTOCOLS_STR>(easy, "http,https"));
    // Redirects are followed, never from https to http.
    set(setOption<CURLOPT_FOLLOWLOCATION>(easy, 1));
    set(setOption<CURLOPT_MAXREDIRS>(easy, 50));
    set(setOption<CURLOPT_REDIR_PROTOCOLS_STR>(easy, url.startsWith("https:") ? "https" : "http,https"));
    set(setOption<CURLOPT_PROXY>(easy, "")); // a direct connection, whatever the environment says
    set(setOption<CURLOPT_NOSIGNAL>(easy, 1));
    // libcurl sends a request again on a new connection when a reused one turns out closed: with
    // no reuse, no request goes out twice.
    set(setOption<CURLOPT_FRESH_CONNECT>(easy, 1));
    set(setOption<CURLOPT_FORBID_REUSE>(easy, 1));
    set(setOption<CURLOPT_SSL_VERIFYPEER>(easy, 1));
    set(setOption<CURLOPT_SSL_VERIFYHOST>(easy, 2));
    set(setOption<CURLOPT_USERAGENT>(easy, "Mozilla/5.0"));
    set(setOption<CURLOPT_ACCEPT_ENCODING>(easy, ""));
    set(setOption<CURLOPT_WRITEFUNCTION>(easy, received));
    set(setOption<CURLOPT_WRITEDATA>(easy, this));
    // A body announced larger than the limit is refused before any of it is read.
    set(setOption<CURLOPT_MAXFILESIZE_LARGE>(easy, limitBytes));
    set(setOption<CURLOPT_NOPROGRESS>(easy, 0));
    set(setOption<CURLOPT_XFERINFOFUNCTION>(easy, progressed));
    set(setOption<CURLOPT_XFERINFODATA>(easy, this));
    // Every connection ends by itself: a peer that sends a byte now and then does not hold it.
    set(setOption<CURLOPT_TIMEOUT_MS>(easy, order.timeLimitMs));
    // Abandoning a request whose host name is still being looked up must not wait for the lookup.
    setOption<CURLOPT_QUICK_EXIT>(easy, 1);
    auto setMulti = [&ok](CURLMcode code) { ok = ok && code == CURLM_OK; };
    setMulti(setOption<CURLMOPT_SOCKETFUNCTION>(multi, socketChanged));
    setMulti(setOption<CURLMOPT_SOCKETDATA>(multi, this));
    setMulti(setOption<CURLMOPT_TIMERFUNCTION>(multi, timerChanged));
    setMulti(setOption<CURLMOPT_TIMERDATA>(multi, this));
    if (!ok || curl_multi_add_handle(multi, easy) != CURLM_OK)
        return false;
    added = true;
    return true;
}

void CurlRequest::watch(QSocketNotifier*& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool on)
{
    if (!on) {
        if (notifier)
            notifier->setEnabled(false);
        return;
    }
    if (!notifier) {
        notifier = new QSocketNotifier(socket, type, owner);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier, &QSocketNotifier::activated, owner, [this, socket, events] { act(socket, events); });
    }
    notifier->setEnabled(true);
}

void CurlRequest::forget(curl_socket_t socket)
{
    auto found = watches.find(socket);
    if (found == watches.end())
        return;
    dropNotifier(found->read);
    dropNotifier(found->write);
    watches.erase(found);
}

void CurlRequest::act(curl_socket_t socket, int events)
{
    if (done)
        return;
    int running = 0;
    const CURLMcode code = curl_multi_socket_action(multi, socket, events, &running);
    if (code != CURLM_OK && code != CURLM_BAD_SOCKET) {
        finish(CURLE_FAILED_INIT);
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            finish(message->data.result);
            return;
        }
    }
}

void CurlRequest::finish(CURLcode result)
{
    done = true;
    RequestReply reply;
    long status = 0;
    char* type = nullptr;
    getInfo<CURLINFO_RESPONSE_CODE>(easy, &status);
    getInfo<CURLINFO_CONTENT_TYPE>(easy, &type);
    reply.status = int(status);
    reply.contentType = QByteArray(type);
    close();
    reply.complete = result == CURLE_OK;
    if (reply.complete)
        reply.body = std::move(body);
    replied(std::move(reply));
}

void CurlRequest::close()
{
    timer.stop();
    if (added)
        curl_multi_remove_handle(multi, easy);
    added = false;
    if (easy)
        curl_easy_cleanup(easy);
    if (multi)
        curl_multi_cleanup(multi);
    easy = nullptr;
    multi = nullptr;
    for (Watch& w : watches) {
        dropNotifier(w.read);
        dropNotifier(w.write);
    }
    watches.clear();
}

} // namespace

std::unique_ptr<RequestTransfer> startCurlRequest(const RequestOrder& order, QObject* owner,
                                                  std::function<void(RequestReply)> replied)
{
    auto request = std::make_unique<CurlRequest>(owner, std::move(replied), order.replyLimitBytes);
    if (!request->open(order))
        return nullptr;
    return request;
}
