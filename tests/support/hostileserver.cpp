#include "hostileserver.h"

#include <QDeadlineTimer>

#ifndef PELMOR_SOURCE_DIR
#error "PELMOR_SOURCE_DIR must name the source tree"
#endif

HostileHttpServer::~HostileHttpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the server ends when its input closes
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool HostileHttpServer::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PELMOR_SOURCE_DIR "/tests/support/hostilehttp.py")});
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(15000);
    while (!m_output.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_output += m_process.readAllStandardOutput();
    }
    const QByteArray line = m_output.left(m_output.indexOf('\n')).trimmed();
    if (line.startsWith("LISTENING "))
        m_port = line.mid(10).toInt();
    return m_port > 0;
}

QString HostileHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

double HostileHttpServer::closedAfter(const QString& target)
{
    m_output += m_process.readAllStandardOutput();
    const QByteArray prefix = "CLOSED " + target.toUtf8() + ' ';
    for (const QByteArray& line : m_output.split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toDouble();
    }
    return -1;
}
