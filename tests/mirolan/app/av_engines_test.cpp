#include "mirolan/app/av_engines.h"

#include "mediacall/avc_engine_manager.h"
#include "tests/mediacall/chat_recorder.h"
#include "tests/mediacall/log_capture.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace velqo {
namespace {

TEST(AvEnginesTest, TheEnginesAreMadeOnceAndLogIntoTheLogsFolder)
{
    EXPECT_EQ(EngineLogFolder(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs/");

    AvcEngineManager* manager = GetAvcEngineManagerInstance();
    test::ChatRecorder chat;
    test::LogCapture log;
    EXPECT_TRUE(InitAvEngines(manager, &chat, nullptr, "/data/logs/"));
    ASSERT_NE(manager->GetAvCallEngine(), nullptr);
    ASSERT_NE(manager->GetChatEngine(), nullptr);
    const auto lines = log.Lines();
    for (const char* line : {"AvCallEngineProxy::SetLogPath() path: /data/logs/",
                             "ChatEngineProxy::SetLogPath() path: /data/logs/"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

    AvCallEngine* call = manager->GetAvCallEngine();
    EXPECT_TRUE(InitAvEngines(manager, &chat, nullptr, "/data/logs/"));
    EXPECT_EQ(manager->GetAvCallEngine(), call) << "a second start-up makes no second engine";
    manager->Release();
}

}  // namespace
}  // namespace velqo
