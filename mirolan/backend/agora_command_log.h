#pragma once

#include "libbedrock/api/json_meta.h"

#include <string>

namespace velqo {

// Body of the real-time command log: five texts in this order.
struct AgoraCommandLog {
    std::string token;
    std::string courseUuid;
    std::string agoraCode;
    std::string agoraType;
    std::string agoraUuid;

    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid), VELQO_KEY(agoraCode), VELQO_KEY(agoraType),
               VELQO_KEY(agoraUuid))
};

}  // namespace velqo
