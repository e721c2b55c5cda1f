#pragma once

#include "libuiparts/model.h"
#include "update/version_update_info.h"

namespace velqo {

// The updater's data: the last version check's result.
class UpdateModel : public Model {
public:
    void SetVersionInfo(const VersionUpdateInfo& info) { info_ = info; }
    const VersionUpdateInfo& GetVersionInfo() const { return info_; }

private:
    VersionUpdateInfo info_;
};

}  // namespace velqo
