/*
 * Turns a lesson admission into accounts and channel rights on a Mosquitto broker. Grant
 * serialises its callers and drives Provision, which connects on first use and keeps the
 * connection in admin_ for later admissions.
 */
#include "tools/devserver/mosquitto_broker_access.h"

#include "tools/brokeraccess/broker_admin.h"
#include "tools/brokeraccess/lesson_access.h"

#include <cstdio>

namespace velqo {

MosquittoBrokerAccess::MosquittoBrokerAccess(std::string host, int port, std::string admin_user,
                                             std::string admin_password)
    : host_(std::move(host)),
      port_(port),
      admin_user_(std::move(admin_user)),
      admin_password_(std::move(admin_password))
{
}

MosquittoBrokerAccess::~MosquittoBrokerAccess() = default;

bool MosquittoBrokerAccess::Grant(const LessonAccess& access)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A broker restarted since the last admission needs a new connection.
    if (Provision(access))
        return true;
    // Without the reset the second attempt would reuse the same connection object. Any first
    // failure gets this one retry, not only a lost connection.
    admin_.reset();
    if (Provision(access))
        return true;
    std::fprintf(stderr, "devserver: the broker did not take the admission of %u: %s\n", access.uid,
                 error_.c_str());
    return false;
}

// The caller holds mutex_, since admin_ and error_ are used here without locking.
bool MosquittoBrokerAccess::Provision(const LessonAccess& access)
{
    if (!admin_) {
        auto admin = std::make_unique<brokeraccess::BrokerAdmin>(host_, port_, admin_user_, admin_password_);
        if (!admin->Connect(&error_))
            return false;
        // Stored only after Connect succeeded, so a failed attempt leaves admin_ null and the next
        // call connects anew.
        admin_ = std::move(admin);
    }
    // The signalling account, then the member's own user for the call.
    return brokeraccess::ProvisionLesson(*admin_, access.signalling_channel,
                                         {{std::to_string(access.uid), access.signaling_key}}, &error_) &&
           brokeraccess::ProvisionCall(*admin_, access.comm_channel, {{access.uid, access.channel_key}},
                                       &error_);
}

std::string MosquittoBrokerAccess::LastError() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied while the lock is held, as a Grant on another thread may rewrite error_.
    return error_;
}

}  // namespace velqo
