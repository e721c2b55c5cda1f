/*
 * Splits the broker's address at its last colon and writes host and port only once both have
 * passed.
 */
#include "platform/sigsdk/signal_options.h"

namespace velqo::sigsdk {

bool ParseBrokerAddress(const std::string& text, std::string* host, int* port)
{
    const size_t colon = text.rfind(':');
    // At most five digits may follow the colon, so number stays within 99999: "h:65535" has 1 + 6
    // = 7, its size, and passes.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 6 < text.size())
        return false;
    int number = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    if (number < 1 || number > 65535)
        return false;
    std::string name = text.substr(0, colon);
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    *host = name;
    *port = number;
    return true;
}

}  // namespace velqo::sigsdk
