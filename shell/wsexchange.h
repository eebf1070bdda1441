#pragma once

#include "platform/xmldom.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

class HttpGet;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace pl {
class Form;
}

// Query keys with their values, in the order they go on the wire.
using WSKeys = QList<QPair<QString, QString>>;

// A reply of the service: its text, turned back into XML and wrapped in <response>, in an XML
// document of its own.
class WSReply {
public:
    explicit WSReply(const QString& text);
    WSReply(const WSReply&) = delete;
    WSReply& operator=(const WSReply&) = delete;

    // The text content of the element that "//name" selects: the first of that name anywhere in
    // the reply. A reply that is not XML has no elements: a missing one raises error 91 as the
    // XML DOM did.
    QString node(const QString& name) const;

private:
    pl::DOMDocument m_doc;
};

// The tick count of a window's requests (`mintTimeoutCounter`): set when a request goes out,
// advanced by each tick, 0 at the time-out. The start window's two exchanges share one.
class WSTickCounter {
public:
    qint16 value() const { return m_value; }
    void reset(qint16 value = 0) { m_value = value; }
    void advance() { ++m_value; }
    // At the limit itself: the test is for equality.
    bool reached(qint16 limit) const { return m_value == limit; }

private:
    qint16 m_value = 0;
};

// What one exchange of a window is made of: its names, script, texts, limit and parser.
struct WSSetup {
    // The names the window's code gives the hidden browser and its timer (tests find them so).
    QString name;
    QString timerName;
    QString script;
    // Written when the request goes out; empty: none.
    QString startStatus;
    // Each tick shows it followed by "(count)"; it ends in a blank.
    QString progressText;
    QString timeoutStatus;
    qint16 limit = 20;
    // The counter's value when a request goes out.
    qint16 startCount = 1;
    // The parser's name in the error report.
    QString parserName;
};

// The steps in which a window's exchange differs from the others', each written by the window
// that takes it; an empty step is none. A step may yield: the exchange goes on only while it and
// its window are still there.
struct WSSteps {
    // A tick has shown its count and not yet counted on.
    std::function<void()> afterProgress;
    // A reply came back and is about to be read.
    std::function<void()> beforeReading;
    // The result code was read and the timer turned off; the window's handling comes next.
    std::function<void()> afterTimerOff;
    // The reply could not be read or handled; the error report comes next.
    std::function<void()> beforeErrorReport;
};

// One hidden browser of a window: sends a GET to the service, counts the seconds of waiting in
// the status strip and hands the window the result code of each reply.
class WSExchange : public QObject {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const QString& code, const WSReply& reply)>;

    // The exchange and its timer (one second, not started) are controls of the window: they die
    // with its other controls. The tick counter is the window's and outlives them; two exchanges
    // may share it.
    WSExchange(pl::Form& owner, WSSetup setup, WSSteps steps, WSTickCounter& counter, QWidget* window);
    ~WSExchange() override;

    // The service's address of the script with the keys in their order, each value
    // percent-encoded so that the service reads back exactly what was typed.
    static QString buildUrl(const QString& script, const WSKeys& keys);
    // The current local date and time as the system writes it: short date, long time.
    static QString Now();

    // Builds the URL, navigates to it, sets the counter, writes the start status and turns the
    // timer on. Returns the URL.
    QString send(const WSKeys& keys);
    // A GET of the URL; a request still waiting is abandoned. A reply is waited for until the
    // window's limit and a grace after it (lateReplyGraceMs): a late reply is still handled, a
    // later one is given up and its connection closed.
    void Navigate2(const QString& url);
    // The navigation that follows a handled reply: moves the browser off the reply without
    // sending anything.
    void resetNavigation();

    // One second of waiting.
    void tick();
    // The parser's body: turns the last reply into a result code and hands it to the handler,
    // with the error report for a reply that is not one. The account and password windows turn
    // the timer off before, on every completion.
    void parseReply(const ResultHandler& handler);

    QTimer* timer() const;

    // Where the browser stands: the last URL navigated to.
    QString LocationURL() const { return m_location; }
    // The body of the last reply that came back.
    QString documentText() const { return m_document; }
    // A request is on its way.
    bool Busy() const { return m_reply != nullptr; }

    // Boxes that show the last URL sent and the last page loaded (the hidden frames).
    void setViews(QPlainTextEdit* urlBox, QPlainTextEdit* pageBox);

    // How long after the time-out message a reply is still waited for.
    static int lateReplyGraceMs();
    // Tests: another grace (0: the program's own).
    static void setLateReplyGraceForTesting(int ms);

signals:
    // A reply came back; not raised for what is not a reply (an HTML page, an HTTP error,
    // a failed connection).
    void NavigateComplete2();

private:
    void finished();
    void dropRequest();
    // Runs one of the window's own steps; tells whether the exchange and its window are still there.
    bool runStep(std::function<void()> step);

    QPointer<pl::Form> m_owner;
    WSSetup m_setup;
    WSSteps m_steps;
    QPointer<QTimer> m_timer;
    WSTickCounter& m_counter;
    HttpGet* m_reply = nullptr;
    QString m_location;
    QString m_document;
    bool m_timeoutShowing = false;
    QPointer<QPlainTextEdit> m_urlBox;
    QPointer<QPlainTextEdit> m_pageBox;
};
