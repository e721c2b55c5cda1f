/*
 * Keeps one process-wide callable for the own uid, asked anew on each call; while unset, the uid
 * is 0.
 */
#include "mirolan/classroom/local_user.h"

#include <utility>

namespace velqo {
namespace {

std::function<uint32_t()>& Source()
{
    static std::function<uint32_t()> source;
    return source;
}

}  // namespace

uint32_t LocalAgoraUid()
{
    return Source() ? Source()() : 0;
}

void SetLocalAgoraUidSource(std::function<uint32_t()> source)
{
    Source() = std::move(source);
}

}  // namespace velqo
