#pragma once

#include "tools/devserver/lesson_access.h"

#include <memory>
#include <mutex>
#include <string>

namespace velqo {

namespace brokeraccess {
class BrokerAdmin;
}

// Admissions provisioned on a Mosquitto broker through its dynamic-security
// plugin: the member's account (the decimal uid) with its signalling key as
// password, and the lesson's signalling channel granted to it; beside it
// the member's call user with the channel key, admitted to the lesson's
// audio/video channel. Only members
// who entered the lesson are ever let into its channel.
class MosquittoBrokerAccess : public BrokerAccess {
public:
    MosquittoBrokerAccess(std::string host, int port, std::string admin_user, std::string admin_password);
    ~MosquittoBrokerAccess() override;

    // Requests come on several threads; one provisioning at a time.
    bool Grant(const LessonAccess& access) override;
    // Why the last Grant failed.
    std::string LastError() const;

private:
    bool Provision(const LessonAccess& access);

    std::string host_;
    int port_;
    std::string admin_user_;
    std::string admin_password_;
    mutable std::mutex mutex_;
    std::unique_ptr<brokeraccess::BrokerAdmin> admin_;
    std::string error_;
};

}  // namespace velqo
