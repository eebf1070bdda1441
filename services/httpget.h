#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class RequestTransfer;
struct RequestReply;

// The most a reply may be, as it comes over the wire and as it is once decompressed. The
// service's replies are XML fragments of a few hundred bytes (a sign-in's, with the member's
// profile, a few KB); anything larger is no reply of the service and is not read further.
inline constexpr qint64 kReplyLimitBytes = 256 * 1024;

// One GET of a URL on a connection of its own, moved on by the event loop of the thread that
// made it. The request goes out once: nothing sends it again, whatever becomes of the
// connection, for the service acts on a GET. The transfer module (libcurl) is loaded with the
// first request; without it, every request ends as one that got no answer.
class HttpGet : public QObject {
    Q_OBJECT

public:
    explicit HttpGet(QObject* parent = nullptr);
    // A request still on its way is abandoned and its connection closed.
    ~HttpGet() override;

    // Sends the request; finished() follows once, never before the event loop runs again, and
    // at the latest timeLimitMs after the start: a reply still coming then is given up.
    void start(const QByteArray& url, int timeLimitMs);

    // What came back, once finished. The status of the answer; 0 when none came (no connection,
    // a certificate refused, a connection closed before the answer).
    int status() const { return m_status; }
    // The answer came whole, within kReplyLimitBytes and the time limit.
    bool complete() const { return m_complete; }
    const QByteArray& contentType() const { return m_contentType; }
    // The body of a complete answer; empty otherwise: nothing of a reply cut short, too large
    // or too late is kept.
    const QByteArray& body() const { return m_body; }
    // The body as text, decoded as a browser decodes a page (pageText).
    QString text() const;

signals:
    void finished();

private:
    void end(RequestReply reply);

    std::unique_ptr<RequestTransfer> m_transfer;
    int m_status = 0;
    bool m_complete = false;
    QByteArray m_contentType;
    QByteArray m_body;
};

// The text of a page as browsers read it: by the byte order mark, else the charset of its
// Content-Type, else a charset that a <meta> of the page names, else as UTF-8 when the bytes are
// valid UTF-8, else as windows-1252. ISO-8859-1 and US-ASCII are read as windows-1252.
QString pageText(const QByteArray& body, const QByteArray& contentType);
