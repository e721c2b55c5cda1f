#pragma once

#include <QString>

#include <string>

namespace velqo {

// The crash archive's upload address: "/client/upload/uploadLog" on the
// backend host of the configuration file at config_path (scheme, host and
// port of its log upload endpoint). Empty when the file has no usable
// http or https address.
std::string CrashUploadUrl(const QString& config_path);

}  // namespace velqo
