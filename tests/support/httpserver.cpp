#include "httpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer()
    : m_server(new QTcpServer(this))
{
    m_default = reply("<resultset>0</resultset>");
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::newConnection);
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

bool TestHttpServer::start()
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void TestHttpServer::stop()
{
    m_server->close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->abort();
        socket->deleteLater();
    }
    m_held.clear();
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void TestHttpServer::enqueue(const Answer& answer)
{
    m_queue.enqueue(answer);
}

QStringList TestHttpServer::targets() const
{
    QStringList result;
    for (const QString& line : m_requests)
        result << line.section(QLatin1Char(' '), 1, 1);
    return result;
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

int TestHttpServer::heldCount() const
{
    int n = 0;
    for (const auto& socket : m_held)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

bool TestHttpServer::answerHeld(const Answer& answer)
{
    while (!m_held.isEmpty()) {
        QPointer<QTcpSocket> socket = m_held.takeFirst();
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            send(socket, answer);
            return true;
        }
    }
    return false;
}

bool TestHttpServer::dropHeld()
{
    while (!m_held.isEmpty()) {
        QPointer<QTcpSocket> socket = m_held.takeFirst();
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->abort();
            socket->deleteLater();
            return true;
        }
    }
    return false;
}

void TestHttpServer::newConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("request", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // A GET has no body: the request ends with its blank line.
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    m_requests << QString::fromLatin1(request.left(request.indexOf("\r\n")));
    const Answer answer = m_queue.isEmpty() ? m_default : m_queue.dequeue();
    if (answer.hold)
        m_held << socket;
    else
        send(socket, answer);
}

void TestHttpServer::send(QTcpSocket* socket, const Answer& answer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        out += "Content-Type: " + answer.contentType + "\r\n";
    out += answer.headers;
    out += "Content-Length: " + QByteArray::number(answer.body.size() + answer.missing) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += answer.body;
    socket->write(out);
    socket->disconnectFromHost();
}
