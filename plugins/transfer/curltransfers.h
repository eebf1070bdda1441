#pragma once

#include "services/transfermodule.h"

#include <QObject>

// The module's root object: the transfers on libcurl.
class CurlTransfers : public QObject, public TransferModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TransferModule_iid)
    Q_INTERFACES(TransferModule)

public:
    CurlTransfers();
    ~CurlTransfers() override;
    std::unique_ptr<RequestTransfer> startRequest(const RequestOrder& order, QObject* owner,
                                                  std::function<void(RequestReply)> replied) override;
    UploadOutcome upload(QIODevice& file, const UploadOrder& order, const std::function<void()>& yield) override;

private:
    // libcurl's global set-up, done once as the module comes in; without it no transfer starts.
    bool m_ready;
};
