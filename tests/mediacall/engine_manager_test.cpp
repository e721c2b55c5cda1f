// The engine manager: one per process, its engines from Init to Release.
#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/chat_engine.h"
#include "tests/mediacall/chat_recorder.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

TEST(AvcEngineManager, OneManagerWhoseEnginesLiveFromInitToRelease)
{
    AvcEngineManager* manager = GetAvcEngineManagerInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetAvcEngineManagerInstance(), manager);
    EXPECT_EQ(manager->GetAvCallEngine(), nullptr);
    EXPECT_EQ(manager->GetChatEngine(), nullptr);

    ChatRecorder chat;
    manager->Init(&chat, nullptr, true);
    AvCallEngine* call = manager->GetAvCallEngine();
    ChatEngine* signalling = manager->GetChatEngine();
    ASSERT_NE(call, nullptr);
    ASSERT_NE(signalling, nullptr);
    manager->Init(&chat, nullptr, false);  // creates nothing new
    EXPECT_EQ(manager->GetAvCallEngine(), call);
    EXPECT_EQ(manager->GetChatEngine(), signalling);

    // The audio/video engine is the SDK-backed one: its managers are there.
    int volume = -1;
    DeviceNames devices;
    EXPECT_FALSE(call->JoinCall("k", "", 7, true));  // the SDK refuses an empty channel
    EXPECT_TRUE(call->GetCameraDeviceInfo(devices));
    EXPECT_TRUE(call->GetAudioVolume(&volume));
    EXPECT_TRUE(call->PlayoutTest(nullptr));
    EXPECT_TRUE(signalling->SetLogPath(L"/logs/"));

    manager->Release();
    EXPECT_EQ(manager->GetAvCallEngine(), nullptr);
    EXPECT_EQ(manager->GetChatEngine(), nullptr);
    manager->Init(&chat, nullptr, true);
    EXPECT_NE(manager->GetAvCallEngine(), nullptr);
    EXPECT_NE(manager->GetChatEngine(), nullptr);
    // A new engine, which may sit at the freed one's address: it works.
    EXPECT_TRUE(manager->GetChatEngine()->SetLogPath(L"/logs/"));
    manager->Release();
}

}  // namespace
}  // namespace velqo::test
