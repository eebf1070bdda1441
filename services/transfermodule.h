#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>

class QIODevice;
class QObject;

// One GET, as HttpGet asks for it.
struct RequestOrder {
    QByteArray url;
    // The connection ends by itself this long after the start, whatever it has come to.
    int timeLimitMs = 0;
    // The most the body may be, as it comes over the wire and as it is decompressed.
    qint64 replyLimitBytes = 0;
};

// What came back: the status (0 when no answer came), and the body only when it came whole.
struct RequestReply {
    int status = 0;
    bool complete = false;
    QByteArray contentType;
    QByteArray body;
};

// A GET on its way; deleting it abandons the request and closes its connection.
class RequestTransfer {
public:
    virtual ~RequestTransfer() = default;
};

// One file put on an FTP server (passive, binary).
struct UploadOrder {
    QByteArray url; // ftp://host:port/path, the path percent-encoded
    QByteArray user;
    QByteArray password;
    long connectSeconds = 0;
    // A transfer or a reply that makes no progress for this long is given up.
    long stallSeconds = 0;
};

enum class UploadOutcome {
    Sent,        // every byte went out, the server read them to the end and confirmed it
    NotSetUp,    // libcurl could not be set up for it
    NotLoggedIn, // the server was not reached or refused the account
    NotSent,     // logged in, but the file did not arrive whole
};

// The transfers to the service, on libcurl. The library and the many it brings with it (TLS,
// HTTP/2, SSH, Kerberos, LDAP) would cost every start time and memory, and many runs send
// nothing: they live in a module of their own that is loaded with the first request or upload.
// The interface holds no Qt meta-object of its own, so that the module and the program need not
// share one.
class TransferModule {
public:
    virtual ~TransferModule() = default;

    // Starts the GET, moved on by the event loop of this thread through objects made children of
    // owner. replied is called once, from the event loop, never from within this call; nullptr
    // when the request cannot be set up.
    virtual std::unique_ptr<RequestTransfer> startRequest(const RequestOrder& order, QObject* owner,
                                                          std::function<void(RequestReply)> replied) = 0;

    // Sends what remains of file and returns once the transfer has ended, calling yield every few
    // milliseconds meanwhile.
    virtual UploadOutcome upload(QIODevice& file, const UploadOrder& order, const std::function<void()>& yield) = 0;
};

#define TransferModule_iid "com.pelmor.TransferModule/1.0"
Q_DECLARE_INTERFACE(TransferModule, TransferModule_iid)

// The module, loaded on the first call and kept for the rest of the run; nullptr when it cannot
// be loaded (transferModuleLoadError tells why), which the transfers report as any other failure.
TransferModule* transferModule();
QString transferModuleLoadError();

// Where the module is looked for: plugins/ beside the executable.
QString transferModulePath();

// Tests: the module looked for at another path (empty: the usual one); forgets the last result.
void setTransferModulePathForTesting(const QString& path);
