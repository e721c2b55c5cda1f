#pragma once

#include "tools/devserver/lesson_access.h"
#include "tools/devserver/server_options.h"

namespace velqo {

// Opens and seeds the data folder, binds, tells the bound port on standard
// output ("devserver listening on http://<public name>:<port>/"), and serves
// until SIGTERM or SIGINT. Every admission to a lesson goes through broker
// before the member gets its keys. Returns the process exit code.
int RunDevServer(const ServerOptions& options, BrokerAccess& broker);

}  // namespace velqo
