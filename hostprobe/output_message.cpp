/*
 * Failure texts are either dropped or passed to the debug output; both variants return 0.
 */
#include "hostprobe/output_message.h"

#include "platform/wmi/debug_output.h"

namespace velqo {
namespace os {

int OutputMessage::Output(const std::wstring&)
{
    return 0;
}

int OutputDebugMessage::Output(const std::wstring& message)
{
    wmi::WriteDebugOutput(message);
    return 0;
}

}  // namespace os
}  // namespace velqo
