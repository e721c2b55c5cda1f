#pragma once

#include "tools/devserver/dev_store.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/lesson_attendance.h"
#include "tools/devserver/login_throttle.h"
#include "tools/devserver/lesson_access.h"
#include "tools/devserver/server_clock.h"

#include <optional>
#include <string>

namespace velqo {

// The data folder's layout.
struct DataFolder {
    std::string root;
    std::string Database() const { return root + "/devserver.sqlite"; }
    // Everything the server hands out by URL lies below this folder.
    std::string Files() const { return root + "/files"; }
    std::string Temporary() const { return root + "/tmp"; }
};

// What every handler works with.
struct ServerContext {
    DevStore& store;
    const ServerClock& clock;
    const LessonAccessIssuer& access;
    BrokerAccess& broker;
    LessonAttendance& attendance;
    LoginThrottle& throttle;
    DataFolder folder;
    int port = 0;
    // The name clients reach the server by, in the addresses it answers with.
    std::string host = kDevServerHost;

    // The address of a file below the files folder.
    std::string FileUrl(const std::string& relative) const;
    // The account a session token belongs to.
    std::optional<AccountRow> Caller(const std::string& token) const;
    // Keeps an uploaded file below the files folder at relative (folders made
    // as needed); false when it cannot.
    bool KeepFile(const std::string& temporary, const std::string& relative) const;
    std::string FilePath(const std::string& relative) const { return folder.Files() + "/" + relative; }
};

// A new random identifier in the backend's form (lower-case, with hyphens).
std::string NewUuid();

}  // namespace velqo
