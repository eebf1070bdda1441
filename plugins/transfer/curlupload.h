#pragma once

#include "services/transfermodule.h"

// Puts the file on the FTP server on libcurl, yielding to the caller every few milliseconds.
UploadOutcome curlUpload(QIODevice& file, const UploadOrder& order, const std::function<void()>& yield);
