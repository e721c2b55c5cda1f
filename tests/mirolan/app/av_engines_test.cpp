#include "mirolan/app/av_engines.h"

#include "libbedrock/directory_manager.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "tests/mediacall/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velqo {
namespace {

bool Logged(const test::LogCapture& log, const std::string& line)
{
    const auto lines = log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Set up once logged in, the engines are made as the media library loads
// (its first use), and a second set-up, the library loaded, makes none again.
TEST(AvEnginesTest, TheEnginesAreMadeOnceWithTheClassroomsAdaptersAndLogIntoTheLogsFolder)
{
    const QString folder = EngineLogFolder();
    EXPECT_EQ(folder, DirectoryManagerImpl().GetUserDataDirPath() + "/logs/");

    test::LogCapture log;
    EXPECT_TRUE(InitAvEngines());
    AvcEngineManager* manager = CallEngineLibrary::Manager();
    AvCallEngine* call = manager->GetAvCallEngine();
    ASSERT_NE(call, nullptr);
    ASSERT_NE(manager->GetChatEngine(), nullptr);
    EXPECT_TRUE(Logged(log, "AvCallEngineProxy::SetLogPath() path: " + folder.toStdString()));
    EXPECT_TRUE(Logged(log, "ChatEngineProxy::SetLogPath() path: " + folder.toStdString()));

    EXPECT_TRUE(InitAvEngines());
    EXPECT_EQ(manager->GetAvCallEngine(), call) << "a second start-up makes no second engine";
    manager->Release();
}

}  // namespace
}  // namespace velqo
