#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The hostile web server of hostilehttp.py (each path a way of answering badly: replies of 2 GB,
// endless streams, compression bombs, a byte a second, late replies) on a free loopback port, run
// by the system's python3 and stopped with this object.
class HostileHttpServer {
public:
    HostileHttpServer() = default;
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    // Starts the server and waits until it listens.
    bool start();
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // The seconds from a request for that target (path and query) until the client closed its
    // connection; -1 until the server has seen it.
    double closedAfter(const QString& target);

private:
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};
