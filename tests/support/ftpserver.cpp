#include "ftpserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#ifndef PELMOR_SOURCE_DIR
#error "PELMOR_SOURCE_DIR must name the source tree"
#endif

FtpServer::~FtpServer()
{
    stop();
}

QString FtpServer::homePath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("home")) : QString();
}

QString FtpServer::log() const
{
    if (!m_dir)
        return {};
    QFile file(m_dir->filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool FtpServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool FtpServer::start(const Options& options)
{
    stop();
    m_options = options;
    m_port = 0;
    m_error.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    QDir home(m_dir->path());
    home.mkdir(QStringLiteral("home"));
    home.cd(QStringLiteral("home"));
    if (options.uploadsFolder)
        home.mkdir(QStringLiteral("uploads"));

    QStringList args{QStringLiteral(PELMOR_SOURCE_DIR "/tests/support/ftpserver.py"),
                     QStringLiteral("--home"),
                     home.path(),
                     QStringLiteral("--user"),
                     options.user,
                     QStringLiteral("--password"),
                     options.password};
    if (options.readOnlyUploads && options.uploadsFolder)
        args << QStringLiteral("--read-only") << QStringLiteral("uploads");
    if (options.diskFullAfterBytes >= 0)
        args << QStringLiteral("--disk-full-after") << QString::number(options.diskFullAfterBytes);
    if (options.linkBytesPerSecond > 0)
        args << QStringLiteral("--link-rate") << QString::number(options.linkBytesPerSecond);
    if (options.answerAfterBytes >= 0)
        args << QStringLiteral("--answer-after") << QString::number(options.answerAfterBytes);

    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(m_dir->filePath(QStringLiteral("server.log")));
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        stop();
        return false;
    }

    // The script prints its port once it listens.
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process->readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (line.startsWith("LISTENING "))
        m_port = line.mid(10).toInt();
    if (m_port <= 0) {
        m_error = QStringLiteral("the server did not start listening: ") + QString::fromUtf8(out) + log();
        stop();
        return false;
    }
    return true;
}

void FtpServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}
