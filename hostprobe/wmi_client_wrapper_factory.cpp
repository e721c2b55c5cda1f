#include "hostprobe/wmi_client_wrapper_factory.h"

#include "hostprobe/wmi_client_wrapper.h"

namespace velqo {
namespace os {

Computer* WmiClientWrapperFactory::CreateInstance()
{
    return new WmiClientWrapper;
}

}  // namespace os
}  // namespace velqo
