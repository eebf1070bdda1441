#include "httpget.h"

#include "transfermodule.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <utility>

HttpGet::HttpGet(QObject* parent)
    : QObject(parent)
{
}

HttpGet::~HttpGet() = default;

void HttpGet::start(const QByteArray& url, int timeLimitMs)
{
    m_transfer.reset();
    if (TransferModule* transfers = transferModule())
        m_transfer = transfers->startRequest({url, timeLimitMs, kReplyLimitBytes}, this,
                                             [this](RequestReply reply) { end(std::move(reply)); });
    if (!m_transfer)
        end({});
}

void HttpGet::end(RequestReply reply)
{
    m_status = reply.status;
    m_complete = reply.complete;
    m_contentType = std::move(reply.contentType);
    m_body = std::move(reply.body);
    // Raised from the event loop, never from inside the transfer or the caller of start().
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
