#pragma once

#include "services/transfermodule.h"

// One GET on libcurl's multi interface, its sockets watched by the event loop of the thread
// that made it.
std::unique_ptr<RequestTransfer> startCurlRequest(const RequestOrder& order, QObject* owner,
                                                  std::function<void(RequestReply)> replied);
