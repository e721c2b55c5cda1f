#include "slideport/mso_log.h"

#include <glog/logging.h>

#include <cerrno>

namespace velqo {

void MsoLog(const std::string& text)
{
    google::LogMessage(kMsoLogSource, __LINE__, google::GLOG_INFO).stream() << text;
}

void MsoLogLastError()
{
    // Read as it is: nothing clears it first, like the last-error value it
    // stands for.
    const unsigned long code = static_cast<unsigned int>(errno);
    MsoLog("==============>" + std::to_string(code));
}

}  // namespace velqo
