/*
 * Builds the client ids of an account from fixed prefixes and its user name, and checks a given id
 * by building the permitted ones anew and comparing them whole.
 */
#include "platform/sigsdk/client_ids.h"

namespace velqo::sigsdk {

std::string ClientIds::Session(const std::string& user)
{
    return "mirolan-s-" + user;
}

std::string ClientIds::Channel(const std::string& user, int slot)
{
    return "mirolan-c-" + user + "-" + std::to_string(slot);
}

std::string ClientIds::Call(const std::string& user)
{
    return "mirolan-call-" + user;
}

bool ClientIds::Allowed(const std::string& user, const std::string& client_id)
{
    // Without this, a bare prefix would pass as an id.
    if (user.empty())
        return false;
    if (client_id == Session(user) || client_id == Call(user))
        return true;
    // Slots 0 to 3 match; an id ending in slot 4 is refused.
    for (int slot = 0; slot < kChannelSlots; ++slot)
        if (client_id == Channel(user, slot))
            return true;
    return false;
}

}  // namespace velqo::sigsdk
