/*
 * Counts turns per user under a lock and maps them to slots above 0: with four slots the turns
 * give 3, 2, 1, then 3 again.
 */
#include "tests/support/channel_slots.h"

#include "platform/sigsdk/client_ids.h"

#include <map>
#include <mutex>

namespace velqo::test {

std::string NextChannelId(const std::string& user)
{
    static std::mutex mutex;
    static std::map<std::string, int> turns;
    std::lock_guard<std::mutex> lock(mutex);
    const int turn = turns[user]++;
    const int top = sigsdk::ClientIds::kChannelSlots - 1;
    return sigsdk::ClientIds::Channel(user, top - turn % top);
}

}  // namespace velqo::test
