#include "curltransfers.h"

#include "curlrequest.h"
#include "curlupload.h"

#include <curl/curl.h>

CurlTransfers::CurlTransfers()
    : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
}

// The module is never unloaded: libcurl's global state stays until the process ends.
CurlTransfers::~CurlTransfers() = default;

std::unique_ptr<RequestTransfer> CurlTransfers::startRequest(const RequestOrder& order, QObject* owner,
                                                             std::function<void(RequestReply)> replied)
{
    return m_ready ? startCurlRequest(order, owner, std::move(replied)) : nullptr;
}

UploadOutcome CurlTransfers::upload(QIODevice& file, const UploadOrder& order, const std::function<void()>& yield)
{
    return m_ready ? curlUpload(file, order, yield) : UploadOutcome::NotSetUp;
}
