/*
 * Holds the process's current test-result source in an atomic pointer, with a static stand-by that
 * reports no result, so Instance never returns null.
 */
#include "mirolan/session/device_test_result_source.h"

#include <atomic>

namespace velqo {

namespace {

class AbsentResult : public DeviceTestResultSource {
public:
    // The caller's flags are left untouched.
    bool LoadTestResult(bool&, bool&, bool&) override { return false; }
};

std::atomic<DeviceTestResultSource*> g_installed{nullptr};

}  // namespace

DeviceTestResultSource::~DeviceTestResultSource() = default;

DeviceTestResultSource* DeviceTestResultSource::Instance()
{
    static AbsentResult absent;
    DeviceTestResultSource* installed = g_installed.load();
    return installed ? installed : &absent;
}

void DeviceTestResultSource::Install(DeviceTestResultSource* source)
{
    // Only the pointer is kept, so source must outlive its use.
    g_installed.store(source);
}

}  // namespace velqo
