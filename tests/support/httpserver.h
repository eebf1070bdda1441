#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 standing in for the service: it records the request line of
// every request and answers each from a queue of scripted answers (or the default answer once
// the queue is empty). An answer may be held: the request then waits until the test answers it.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Keep the request waiting until answerHeld() or dropHeld().
        bool hold = false;
        // Empty: no Content-Type header.
        QByteArray contentType = "text/html; charset=utf-8";
        // Bytes the header announces beyond the body: the connection closes before they come.
        int missing = 0;
        // More header lines, each ending in CR LF.
        QByteArray headers;
    };

    static Answer reply(const QByteArray& body, int status = 200)
    {
        return Answer{status, body, false, "text/html; charset=utf-8", 0, {}};
    }
    static Answer held() { return Answer{200, {}, true, "text/html; charset=utf-8", 0, {}}; }

    TestHttpServer();
    ~TestHttpServer() override;

    // Listens on a free loopback port.
    bool start();
    // Stops listening and closes every connection: the address then refuses connections.
    void stop();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    void enqueue(const Answer& answer);
    void setDefaultAnswer(const Answer& answer) { m_default = answer; }

    // "GET /ws-login.php?username=... HTTP/1.1" for every request received, in order.
    const QStringList& requestLines() const { return m_requests; }
    // The path and query of each request ("/ws-login.php?username=...").
    QStringList targets() const;
    // Processes events until that many requests have come, or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);

    int heldCount() const;
    // Answers the oldest held request that is still connected; false when there is none.
    bool answerHeld(const Answer& answer);
    // Closes the oldest held request's connection without an answer.
    bool dropHeld();

private:
    void newConnection();
    void readRequest(QTcpSocket* socket);
    static void send(QTcpSocket* socket, const Answer& answer);

    QTcpServer* m_server;
    quint16 m_port = 0;
    QQueue<Answer> m_queue;
    Answer m_default;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_held;
};
