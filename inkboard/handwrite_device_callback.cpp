/*
 * Defines the callback interface's defaulted special members out of line; it has no data, so
 * copying carries nothing over.
 */
#include "inkboard/handwrite_device_callback.h"

namespace velqo {

HandwriteDeviceCallback::HandwriteDeviceCallback() = default;

HandwriteDeviceCallback::HandwriteDeviceCallback(const HandwriteDeviceCallback& other) = default;

HandwriteDeviceCallback& HandwriteDeviceCallback::operator=(const HandwriteDeviceCallback& other) = default;

HandwriteDeviceCallback::~HandwriteDeviceCallback() = default;

}  // namespace velqo
