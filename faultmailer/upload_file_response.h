#pragma once

#include "libcomms/http_conn_callback.h"

namespace velqo {

// Receives the upload's reply, which nothing acts on.
class UploadFileResponse : public HttpConnCallback {
public:
    void handle(const std::string& body) override;
};

}  // namespace velqo
