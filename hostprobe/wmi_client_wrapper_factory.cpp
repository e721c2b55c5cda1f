/*
 * Makes readers that are not yet connected: Initialize has to succeed on the returned object
 * before its queries run.
 */
#include "hostprobe/wmi_client_wrapper_factory.h"

#include "hostprobe/wmi_client_wrapper.h"
#include "hostprobe/wmi_client_wrapper_ex.h"

namespace velqo {
namespace os {

Computer* WmiClientWrapperFactory::CreateInstance()
{
    return new WmiClientWrapper;
}

Computer* WmiClientWrapperExFactory::CreateInstance()
{
    return new WmiClientWrapperEx;
}

}  // namespace os
}  // namespace velqo
