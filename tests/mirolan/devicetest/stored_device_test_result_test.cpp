// The inventory report reads the device test the wizard stored.

#include "mirolan/devicetest/stored_device_test_result.h"

#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_test_widget_ex.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(StoredDeviceTestResult, GivesTheWizardsVerdictsAndNothingWithoutOne)
{
    DeviceTestResultSource* source = StoredDeviceTestResult::GetInstance();
    // The result persists on disk, so one left by an earlier test would make the first load
    // succeed.
    QFile::remove(DeviceConfig::DefaultPath());
    bool playout = true, microphone = true, camera = true;
    EXPECT_FALSE(source->LoadTestResult(playout, microphone, camera));

    // All three variables start as true, so the false microphone shows that the load wrote it and
    // did not mix it up with another verdict.
    ASSERT_TRUE(DeviceTestWidgetEx::SaveTestResult(true, false, true));
    EXPECT_TRUE(source->LoadTestResult(playout, microphone, camera));
    EXPECT_TRUE(playout);
    EXPECT_FALSE(microphone);
    EXPECT_TRUE(camera);
}

TEST(StoredDeviceTestResult, TheSessionReadsNoResultUntilOneIsInstalled)
{
    // Removes a source that another test may have installed. A result is then saved, so the
    // failing load is due to the missing source and not to a missing result.
    DeviceTestResultSource::Install(nullptr);
    ASSERT_TRUE(DeviceTestWidgetEx::SaveTestResult(true, true, true));
    bool playout = false, microphone = false, camera = false;
    EXPECT_FALSE(DeviceTestResultSource::Instance()->LoadTestResult(playout, microphone, camera));

    DeviceTestResultSource::Install(StoredDeviceTestResult::GetInstance());
    EXPECT_TRUE(DeviceTestResultSource::Instance()->LoadTestResult(playout, microphone, camera));
    EXPECT_TRUE(playout && microphone && camera);
    // The installed source is shared by the whole process and would otherwise stay for later
    // tests.
    DeviceTestResultSource::Install(nullptr);
}

}  // namespace
}  // namespace velqo
