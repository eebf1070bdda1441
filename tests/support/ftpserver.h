#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

struct FtpServerOptions {
    QString user = QStringLiteral("pelmor");
    QString password = QStringLiteral("K#r8 vQ2");
    bool uploadsFolder = true;      // the home holds "uploads"
    bool readOnlyUploads = false;   // the account may list "uploads" but not write there
    qint64 diskFullAfterBytes = -1; // a stored file fails with "no space" past this size
    qint64 linkBytesPerSecond = 0;  // a slow link: uploads go at this rate (0: no limit)
    qint64 answerAfterBytes = -1;   // takes this much of an upload, answers 226 and closes the data connection
};

// An FTP server on 127.0.0.1 for tests and benchmarks: pyftpdlib run by the system's python3,
// one account whose home is a fresh temporary folder, stopped by stop() or the destructor.
class FtpServer {
public:
    using Options = FtpServerOptions;

    FtpServer() = default;
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Starts the server and waits until it listens. False (and errorString()) when it cannot.
    bool start(const Options& options = Options());
    void stop();
    bool isRunning() const;

    int port() const { return m_port; }
    const QString& user() const { return m_options.user; }
    const QString& password() const { return m_options.password; }
    QString homePath() const;
    QString uploadsPath() const { return homePath() + QStringLiteral("/uploads"); }
    // The server's own log: commands and replies, for a failing test's message.
    QString log() const;
    const QString& errorString() const { return m_error; }

private:
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
