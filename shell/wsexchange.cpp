#include "wsexchange.h"

#include "frmAppMain.h"
#include "serviceaddress.h"
#include "services/httpget.h"
#include "services/modPelmor.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/runtimeerror.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const QString kTimedOut = QStringLiteral("Internet connection timed out, please check your internet connection.");

// A reply that comes after the time-out message is still handled, up to this long after it; then
// the request is given up, so that no peer holds a connection for the rest of the run.
constexpr int kLateReplyGraceMs = 40 * 1000;
int lateReplyGraceSet = 0;

// The system's long time without a time-zone field: the general date of the system is the
// short date and the time to the second.
QString longTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.simplified();
}

bool isWholePage(const QString& body)
{
    return body.contains(QLatin1String("<head>"), Qt::CaseInsensitive)
        || body.contains(QLatin1String("<head "), Qt::CaseInsensitive);
}

} // namespace

WSReply::WSReply(const QString& text)
{
    // The text goes into its envelope as UTF-8 in one buffer, where "&lt;" and "&gt;" are turned
    // back into "<" and ">" in one pass (Qt 6.4's QString::replace takes half a minute over a
    // million of them); the document parses it in place.
    static constexpr char kOpen[] = "<response>";
    static constexpr char kClose[] = "</response>";
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray buffer;
    buffer.resize(qsizetype(sizeof kOpen - 1 + toUtf8.requiredSpace(text.size()) + sizeof kClose - 1));
    char* const begin = buffer.data();
    std::memcpy(begin, kOpen, sizeof kOpen - 1);
    const char* const end = toUtf8.appendToBuffer(begin + sizeof kOpen - 1, text);
    char* out = begin + sizeof kOpen - 1;
    for (const char* in = out; in < end;) {
        if (end - in >= 4 && in[0] == '&' && (in[1] == 'l' || in[1] == 'g') && in[2] == 't' && in[3] == ';') {
            *out++ = in[1] == 'l' ? '<' : '>';
            in += 4;
        } else {
            *out++ = *in++;
        }
    }
    std::memcpy(out, kClose, sizeof kClose - 1);
    buffer.truncate(qsizetype(out - begin) + qsizetype(sizeof kClose - 1));
    // As with the DOM's loadXML, whose result the parser never tests, a text that is not
    // well-formed leaves the document empty.
    m_doc.loadUtf8(std::move(buffer));
}

QString WSReply::node(const QString& name) const
{
    return m_doc.selectSingleNode(QStringLiteral("//") + name).text();
}

WSExchange::WSExchange(pl::Form& owner, WSSetup setup, WSSteps steps, WSTickCounter& counter, QWidget* window)
    : QObject(window)
    , m_owner(&owner)
    , m_setup(std::move(setup))
    , m_steps(std::move(steps))
    , m_timer(pl::timerControl(window, m_setup.timerName, 1000))
    , m_counter(counter)
{
    setObjectName(m_setup.name);
}

QTimer* WSExchange::timer() const
{
    return m_timer;
}

WSExchange::~WSExchange()
{
    dropRequest();
}

QString WSExchange::buildUrl(const QString& script, const WSKeys& keys)
{
    QStringList pairs;
    for (const auto& key : keys)
        pairs << key.first + QLatin1Char('=') + encodeQueryValue(key.second);
    return serviceBase() + script + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString WSExchange::Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), longTimeFormat());
}

int WSExchange::lateReplyGraceMs()
{
    return lateReplyGraceSet > 0 ? lateReplyGraceSet : kLateReplyGraceMs;
}

void WSExchange::setLateReplyGraceForTesting(int ms)
{
    lateReplyGraceSet = ms;
}

void WSExchange::setViews(QPlainTextEdit* urlBox, QPlainTextEdit* pageBox)
{
    m_urlBox = urlBox;
    m_pageBox = pageBox;
}

QString WSExchange::send(const WSKeys& keys)
{
    const QString url = buildUrl(m_setup.script, keys);
    if (m_urlBox)
        m_urlBox->setPlainText(url);
    Navigate2(url);
    m_counter.reset(m_setup.startCount);
    if (!m_setup.startStatus.isEmpty())
        setStatus(m_setup.startStatus);
    if (m_timer)
        m_timer->start();
    return url;
}

bool WSExchange::runStep(std::function<void()> step)
{
    // Held by value: the step may close the window, and the exchange with its steps.
    if (!step)
        return true;
    pl::YieldGuard guard(*this, m_owner);
    step();
    return guard.loaded();
}

void WSExchange::dropRequest()
{
    if (!m_reply)
        return;
    delete std::exchange(m_reply, nullptr); // closes its connection
}

void WSExchange::Navigate2(const QString& url)
{
    // One browser loads one page at a time: the page it was loading is abandoned.
    dropRequest();
    m_location = url;
    m_reply = new HttpGet(this);
    connect(m_reply, &HttpGet::finished, this, &WSExchange::finished);
    // The time-out message comes at the tick that reaches the limit, one second per tick.
    const int untilTimeOutMs = (m_setup.limit - m_setup.startCount + 1) * 1000;
    m_reply->start(url.toUtf8(), std::max(untilTimeOutMs, 0) + lateReplyGraceMs());
}

void WSExchange::resetNavigation()
{
    // The browser was sent to the date text, which loads nothing: only its place changes.
    m_location = Now();
}

void WSExchange::finished()
{
    HttpGet* reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    reply->deleteLater();
    // No answer at all (refused, reset, closed unanswered, a certificate refused, no server), or
    // one that did not come whole: cut short, larger than a reply can be, or too late. Nothing
    // of it is read or shown; the time-out reports it.
    if (reply->status() == 0 || !reply->complete())
        return;
    m_document = reply->text();
    if (m_pageBox)
        m_pageBox->setPlainText(m_document);
    // An HTTP error is no reply.
    const int code = reply->status();
    if (code < 200 || code > 299 || isWholePage(m_document))
        return;
    emit NavigateComplete2();
}

void WSExchange::tick()
{
    if (m_timeoutShowing)
        return; // the time-out message is open already
    const QString progress =
        m_setup.progressText + QLatin1Char('(') + QString::number(m_counter.value()) + QLatin1Char(')');
    if (!m_counter.reached(m_setup.limit)) {
        setStatus(progress);
        if (!runStep(m_steps.afterProgress))
            return;
        m_counter.advance();
        return;
    }
    setStatus(progress);
    pl::YieldGuard guard(*this, m_owner);
    m_timeoutShowing = true;
    pl::MsgBox(kTimedOut, pl::vbOKOnly | pl::vbExclamation, gstrAppTitle);
    if (!guard.there())
        return;
    m_timeoutShowing = false;
    if (!guard.loaded())
        return;
    setStatus(m_setup.timeoutStatus);
    if (m_timer)
        m_timer->stop();
    m_counter.reset();
}

void WSExchange::parseReply(const ResultHandler& handler)
{
    // The handler may close the window, and the exchange with it: what the error report needs is
    // held here.
    pl::YieldGuard guard(*this, m_owner);
    const QString parserName = m_setup.parserName;
    const std::function<void()> beforeErrorReport = m_steps.beforeErrorReport;
    try {
        if (m_document.trimmed().isEmpty()) {
            resetNavigation();
            return;
        }
        if (!runStep(m_steps.beforeReading))
            return;
        const WSReply reply(m_document);
        const QString code = reply.node(QStringLiteral("resultset"));
        if (m_timer)
            m_timer->stop();
        if (!runStep(m_steps.afterTimerOff))
            return;
        handler(code, reply);
        // A handler that closed its window ends the exchange with it.
        if (!guard.loaded())
            return;
        resetNavigation();
    } catch (const pl::RuntimeError& error) {
        if (beforeErrorReport)
            beforeErrorReport();
        showErrorReport(error, parserName);
    }
}
