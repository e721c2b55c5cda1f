#pragma once

#include <string>

namespace velqo {

// Sets up glog for the client: INFO files in "./logs/INFO/" of the
// per-application data folder with the extension "log_", copies on standard
// error. glog may be set up only once per process: a second helper while one
// is alive, or after glog was set up elsewhere, leaves it as it is.
class GoogleLogHelper {
public:
    explicit GoogleLogHelper(const std::string& program_path);
    virtual ~GoogleLogHelper();
    GoogleLogHelper(const GoogleLogHelper&) = delete;
    GoogleLogHelper& operator=(const GoogleLogHelper&) = delete;

    // The folder the INFO files go to (ends with "/").
    static std::string LogFolder();
    bool OwnsLogging() const { return owns_logging_; }

private:
    bool owns_logging_ = false;
};

}  // namespace velqo
