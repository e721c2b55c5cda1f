#pragma once

// Secrets never reach a log line: the session token (GET addresses carry it
// in their query, request bodies as a member), the signalling and channel
// keys and passwords. Lines that may hold an address or a JSON text go
// through Masked before they are written.

#include <QString>

#include <string>
#include <string_view>

namespace velqo {

class LogMask {
public:
    // text with the value of every secret field replaced by "***": a query
    // or form pair (name=value, the value up to '&', '#', a quote, a space,
    // ',', ';' or the end) and a JSON member ("name":"value", escaped
    // JSON inside text included, or a bare scalar). A field is secret when
    // its name ends, in any case, with token, password, passwd, pwd, key or
    // secret (signalingKey, turnPassword, accessToken ...).
    static std::string Masked(std::string_view text);
    static QString Masked(const QString& text);

    static constexpr const char* kMask = "***";

    // Whether a field of that name holds a secret.
    static bool IsSecretName(std::string_view name);
};

}  // namespace velqo
