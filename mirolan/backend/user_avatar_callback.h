#pragma once

#include "mirolan/backend/http_connection_callback2.h"

#include <QString>

#include <string>

namespace velqo {

// Receives an avatar download's result: loads the picture from the file the
// download wrote, removes the file and has the facade emit the picture.
// Made per download with the file it downloads to; without one (the
// registry's instance) it takes the path the result names.
class UserAvatarCallback : public HttpConnectionCallback2 {
public:
    explicit UserAvatarCallback(QString path = QString());
    void handle(const std::string& body) override;

private:
    QString path_;
};

}  // namespace velqo
