#pragma once
// Engines that join one call through a private broker, for the call tests.

#include "platform/rtcsdk/call_topics.h"
#include "tests/platform/rtcsdk_test_support.h"
#include "tests/support/mosquitto_broker.h"
#include "tools/brokeraccess/broker_admin.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

namespace velqo::test {

class RtcCallFixture : public ::testing::Test {
protected:
    // Members 1001 to 1003 may join with the key "ck-<uid>".
    static constexpr char kChannel[] = "comm-课堂/1+#";

    void SetUp() override
    {
        UseTestDevicesOnly();
        broker_ = std::make_unique<MosquittoBroker>();
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(
            broker_->ProvisionCall(kChannel, {{1001, "ck-1001"}, {1002, "ck-1002"}, {1003, "ck-1003"}}))
            << broker_->Error();
    }

    struct Member {
        RtcEventRecorder events;
        EnginePtr engine;
        rtcsdk::RtcParameters* parameters = nullptr;
        ~Member()
        {
            if (parameters)
                parameters->Release();
        }
    };

    std::unique_ptr<Member> Make()
    {
        auto member = std::make_unique<Member>();
        member->engine =
            MakeEngine(&member->events, broker_->Port(), [this](rtcsdk::RtcEngineContext& context) {
                context.connection_lost_after = lost_after_;
                if (adjust_)
                    adjust_(context);
            });
        member->parameters = Query<rtcsdk::RtcParameters>(*member->engine, rtcsdk::kParameterEngineId);
        if (prepare_)
            prepare_(*member->parameters);
        return member;
    }

    std::unique_ptr<Member> Joined(unsigned uid)
    {
        auto member = Make();
        const std::string key = "ck-" + std::to_string(uid);
        EXPECT_EQ(member->engine->JoinChannel(key.c_str(), kChannel, nullptr, uid), rtcsdk::kRtcOk);
        EXPECT_TRUE(member->events.WaitFor("joined")) << broker_->Log();
        return member;
    }

    // Lets the member's call connections in, or turns them away (ending the
    // one it has), as the broker's administrator: a member cut off.
    void SetEnabled(unsigned uid, bool enabled)
    {
        const std::string user = rtcsdk::call_topics::CallUser(kChannel, uid);
        const QJsonObject command{{"command", enabled ? "enableClient" : "disableClient"},
                                  {"username", QString::fromStdString(user)}};
        std::vector<std::string> errors;
        std::string error;
        ASSERT_TRUE(broker_->Admin()->Run(QJsonArray{command}, &errors, &error)) << error;
    }

    static bool Has(RtcEventRecorder& events, const std::string& kind, unsigned uid, int a = -1)
    {
        return events.WaitFor(
            [&](const RtcEvent& e) { return e.kind == kind && e.uid == uid && (a < 0 || e.a == a); });
    }

    std::chrono::milliseconds lost_after_{10000};
    std::unique_ptr<MosquittoBroker> broker_;
    // How the engines made by Make differ from the default ones.
    std::function<void(rtcsdk::RtcEngineContext&)> adjust_;
    // What the engines made by Make are told before they join.
    std::function<void(rtcsdk::RtcParameters&)> prepare_;
};

}  // namespace velqo::test
