#pragma once

#include <functional>

namespace velqo {

// Signing out and the logged-in-elsewhere notice end in a restart of the
// client. The application object, which alone can restart the client,
// installs the handler; until then a request is only logged.
class RestartRequest {
public:
    using Handler = std::function<void()>;

    static void SetHandler(Handler handler);
    static void Run();
};

}  // namespace velqo
