#include "httpget.h"

#include "curlapi.h"

#include <QHash>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

// The handles of the request and the watches on its sockets: libcurl says which socket it waits
// on and for how long, the event loop says when a socket is ready or the time has come.
struct HttpGet::Transfer {
    explicit Transfer(HttpGet* owner)
        : owner(owner)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, owner, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }
    ~Transfer() { close(); }

    bool open(const QByteArray& url, int timeLimitMs);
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

    HttpGet* owner;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    bool done = false;
    QByteArray body;
    QTimer timer;
    QHash<curl_socket_t, Watch> watches;
};

namespace {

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

} // namespace

int HttpGet::Transfer::socketChanged(CURL*, curl_socket_t socket, int what, void* clientp, void*)
{
    auto* t = static_cast<Transfer*>(clientp);
    if (what == CURL_POLL_REMOVE) {
        t->forget(socket);
        return 0;
    }
    Watch& w = t->watches[socket];
    t->watch(w.read, socket, QSocketNotifier::Read, (what & CURL_POLL_IN) != 0);
    t->watch(w.write, socket, QSocketNotifier::Write, (what & CURL_POLL_OUT) != 0);
    return 0;
}

// The body as decoded: past the limit the transfer stops (a short count is a write error).
size_t HttpGet::Transfer::received(char* data, size_t size, size_t count, void* userdata)
{
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    if (qint64(bytes) > kReplyLimitBytes - t->body.size())
        return 0;
    t->body.append(data, qsizetype(bytes));
    return bytes;
}

// The body as it came, before decompression: a compressed stream that decodes to little must
// not run on either.
int HttpGet::Transfer::progressed(void*, curl_off_t, curl_off_t receivedBytes, curl_off_t, curl_off_t)
{
    return receivedBytes > kReplyLimitBytes ? 1 : 0;
}

int HttpGet::Transfer::timerChanged(CURLM*, long timeoutMs, void* clientp)
{
    auto* t = static_cast<Transfer*>(clientp);
    if (timeoutMs < 0)
        t->timer.stop();
    else
        t->timer.start(int(std::min(timeoutMs, long(INT_MAX))));
    return 0;
}

bool HttpGet::Transfer::open(const QByteArray& url, int timeLimitMs)
{
    const CurlApi* curl = curlApi();
    if (!curl)
        return false;
    multi = curl->multi_init();
    easy = curl->easy_init();
    if (!multi || !easy)
        return false;
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl->easy_setopt(easy, CURLOPT_URL, url.constData()));
    set(curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    // Redirects are followed, never from https to http.
    set(curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl->easy_setopt(easy, CURLOPT_MAXREDIRS, 50L));
    set(curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, url.startsWith("https:") ? "https" : "http,https"));
    set(curl->easy_setopt(easy, CURLOPT_PROXY, "")); // a direct connection, whatever the environment says
    set(curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    // libcurl sends a request again on a new connection when a reused one turns out closed: with
    // no reuse, no request goes out twice.
    set(curl->easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L));
    set(curl->easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L));
    set(curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl->easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0"));
    set(curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    set(curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, received));
    set(curl->easy_setopt(easy, CURLOPT_WRITEDATA, this));
    // A body announced larger than the limit is refused before any of it is read.
    set(curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kReplyLimitBytes)));
    set(curl->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    set(curl->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progressed));
    // Every connection ends by itself: a peer that sends a byte now and then does not hold it.
    set(curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeLimitMs)));
    // Abandoning a request whose host name is still being looked up must not wait for the lookup.
    curl->easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    auto setMulti = [&ok](CURLMcode code) { ok = ok && code == CURLM_OK; };
    setMulti(curl->multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, socketChanged));
    setMulti(curl->multi_setopt(multi, CURLMOPT_SOCKETDATA, this));
    setMulti(curl->multi_setopt(multi, CURLMOPT_TIMERFUNCTION, timerChanged));
    setMulti(curl->multi_setopt(multi, CURLMOPT_TIMERDATA, this));
    if (!ok || curl->multi_add_handle(multi, easy) != CURLM_OK)
        return false;
    added = true;
    return true;
}

void HttpGet::Transfer::watch(QSocketNotifier*& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool on)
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

void HttpGet::Transfer::forget(curl_socket_t socket)
{
    auto found = watches.find(socket);
    if (found == watches.end())
        return;
    dropNotifier(found->read);
    dropNotifier(found->write);
    watches.erase(found);
}

void HttpGet::Transfer::act(curl_socket_t socket, int events)
{
    if (done)
        return;
    int running = 0;
    const CURLMcode code = curlApi()->multi_socket_action(multi, socket, events, &running);
    if (code != CURLM_OK && code != CURLM_BAD_SOCKET) {
        finish(CURLE_FAILED_INIT);
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curlApi()->multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            finish(message->data.result);
            return;
        }
    }
}

void HttpGet::Transfer::finish(CURLcode result)
{
    done = true;
    long status = 0;
    char* type = nullptr;
    curlApi()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curlApi()->easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    const QByteArray contentType(type);
    close();
    const bool complete = result == CURLE_OK;
    owner->end(int(status), complete, contentType, complete ? std::move(body) : QByteArray());
}

void HttpGet::Transfer::close()
{
    timer.stop();
    if (const CurlApi* curl = multi || easy ? curlApi() : nullptr) {
        if (added)
            curl->multi_remove_handle(multi, easy);
        added = false;
        if (easy)
            curl->easy_cleanup(easy);
        if (multi)
            curl->multi_cleanup(multi);
    }
    easy = nullptr;
    multi = nullptr;
    for (Watch& w : watches) {
        dropNotifier(w.read);
        dropNotifier(w.write);
    }
    watches.clear();
}

HttpGet::HttpGet(QObject* parent)
    : QObject(parent)
{
}

HttpGet::~HttpGet() = default;

void HttpGet::start(const QByteArray& url, int timeLimitMs)
{
    m_transfer = std::make_unique<Transfer>(this);
    if (!m_transfer->open(url, timeLimitMs)) {
        m_transfer.reset();
        end(0, false, {}, {});
    }
}

void HttpGet::end(int status, bool complete, const QByteArray& contentType, QByteArray body)
{
    m_status = status;
    m_complete = complete;
    m_contentType = contentType;
    m_body = std::move(body);
    // Raised from the event loop, never from inside libcurl or the caller of start().
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

QString HttpGet::text() const
{
    return pageText(m_body, m_contentType);
}

namespace {

enum class Charset { Unknown, Utf8, Utf16LE, Utf16BE, Windows1252 };

Charset charsetNamed(const QByteArray& name)
{
    const QByteArray label = name.trimmed().toLower();
    if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8")
        return Charset::Utf8;
    if (label == "utf-16le" || label == "utf-16")
        return Charset::Utf16LE;
    if (label == "utf-16be")
        return Charset::Utf16BE;
    // Browsers read every name of Latin-1 and of ASCII as windows-1252.
    static const char* const western[] = {
        "windows-1252", "iso-8859-1", "latin1",      "us-ascii",   "ascii",           "cp1252",
        "x-cp1252",     "iso8859-1",  "iso_8859-1",  "iso88591",   "iso_8859-1:1987", "l1",
        "cp819",        "ibm819",     "csisolatin1", "iso-ir-100", "ansi_x3.4-1968"};
    for (const char* western1252 : western)
        if (label == western1252)
            return Charset::Windows1252;
    return Charset::Unknown;
}

// The bytes 0x80 to 0x9F of windows-1252; the other bytes stand for the same code points as in
// Latin-1.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString decodeBody(const QByteArray& bytes, Charset charset)
{
    switch (charset) {
    case Charset::Windows1252:
        return fromWindows1252(bytes);
    case Charset::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    case Charset::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
    default:
        return QStringDecoder(QStringConverter::Utf8).decode(bytes);
    }
}

} // namespace

QString pageText(const QByteArray& body, const QByteArray& contentType)
{
    if (const auto marked = QStringConverter::encodingForData(body))
        return QStringDecoder(*marked).decode(body);

    static const QRegularExpression headerCharset(QStringLiteral(";\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch header = headerCharset.match(QString::fromLatin1(contentType));
    Charset charset = header.hasMatch() ? charsetNamed(header.captured(1).toLatin1()) : Charset::Unknown;

    if (charset == Charset::Unknown) {
        // <meta charset="..."> or <meta http-equiv="Content-Type" content="...; charset=...">,
        // looked for where browsers look: in the first 1024 bytes.
        static const QRegularExpression metaCharset(
            QStringLiteral("<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:+-]+)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch meta = metaCharset.match(QString::fromLatin1(body.left(1024)));
        if (meta.hasMatch()) {
            charset = charsetNamed(meta.captured(1).toLatin1());
            // A page whose <meta> could be read byte by byte is no UTF-16.
            if (charset == Charset::Utf16LE || charset == Charset::Utf16BE)
                charset = Charset::Utf8;
        }
    }
    if (charset != Charset::Unknown)
        return decodeBody(body, charset);

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? fromWindows1252(body) : text;
}
