// Calls whose media goes over links (webrtcbin: ICE, DTLS-SRTP) between
// stand-in engines through a private broker: the teacher's colour bars reach
// the student's window and the student's tone reaches the teacher, directly
// on loopback and through a coturn relay when only relayed paths may be
// used.
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_rate_controller.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/platform/rtc_call_fixture.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

namespace velqo::test {
namespace {

using namespace rtcsdk;

constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;

void RunFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool StudentSpeaks(RtcEventRecorder& events)
{
    return events.WaitFor(
        [](const RtcEvent& e) {
            return e.kind == "volume" && e.text.find(std::to_string(kStudent) + ":") != std::string::npos &&
                   e.text.find(std::to_string(kStudent) + ":0") == std::string::npos;
        },
        15000);
}

class RtcLinksTest : public RtcCallFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RtcCallFixture::SetUp();
        const bool relayed = GetParam();
        std::vector<std::string> turn;
        if (relayed) {
            turnaccess::TurnSettings settings;
            settings.listen_address = "127.0.0.1";
            settings.port = 0;
            settings.secret = "relay-secret";
            settings.allow_loopback_peers = true;
            ASSERT_TRUE(relay_.Start(settings)) << relay_.Error();
            const auto credentials = turnaccess::TurnCredentials::Issue(
                settings.secret, "call", QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(10));
            // The relay's address is configured, its credentials come with the
            // admission (as devserver hands them out).
            turn.push_back("turn://127.0.0.1:" + std::to_string(relay_.Port()));
            const std::string admission = R"({"username":")" + credentials.username + R"(","password":")" +
                                          credentials.password + R"("})";
            prepare_ = [admission](RtcParameters& parameters) {
                ASSERT_EQ(parameters.SetObject("rtc.ice.turn_credentials", admission.c_str()), kRtcOk);
            };
        }
        adjust_ = [turn, relayed](RtcEngineContext& context) {
            context.media_links = true;
            context.turn_servers = turn;
            context.relay_only = relayed;
        };
    }

    TurnRelay relay_;
};

TEST_P(RtcLinksTest, TheTeachersPictureAndTheStudentsToneCrossTheLink)
{
    QWidget window;
    window.resize(320, 180);
    window.show();
    auto teacher = Make();
    ASSERT_EQ(teacher->engine->EnableVideo(), kRtcOk);
    teacher->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, kTeacher), kRtcOk);
    ASSERT_TRUE(teacher->events.WaitFor("joined"));
    teacher->parameters->SetParameters(R"({"rtc.audio.mute_me":true})");
    auto student = Joined(kStudent);
    VideoCanvas canvas;
    canvas.view = reinterpret_cast<void*>(window.winId());
    canvas.render_mode = kRenderFit;
    canvas.uid = kTeacher;
    ASSERT_EQ(student->engine->SetupRemoteVideo(canvas), kRtcOk);

    ASSERT_TRUE(student->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "first-remote-frame" && e.uid == kTeacher; }, 20000))
        << relay_.Log();
    auto* view = window.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    RunFor(300);
    const QImage shown = window.grab().toImage();
    const QColor cyan = shown.pixelColor(shown.width() * 5 / 14, shown.height() / 3);
    EXPECT_LT(cyan.red(), 60) << cyan.name().toStdString();
    EXPECT_GT(cyan.green(), 150) << cyan.name().toStdString();
    EXPECT_GT(cyan.blue(), 150) << cyan.name().toStdString();

    EXPECT_TRUE(StudentSpeaks(teacher->events));
    // Both grade what they receive from what arrived over the link.
    EXPECT_TRUE(student->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "network" && e.uid == kTeacher && e.b >= 1 && e.b <= 2; },
        10000));
}

TEST(VideoRateController, FollowsLossDelayAndWhatWasSent)
{
    struct Step {
        const char* what;
        RateReport report;
        int expected;
    };
    constexpr int kMax = 800000;
    // clang-format off
    const Step steps[] = {
        {"no report changes nothing",           {false, 0.5, 0.05, 0},        kMax},
        {"a clean report at the top stays",     {true, 0.0, 0.05, 800000},    kMax},
        {"a fifth lost cuts by a tenth",        {true, 0.2, 0.05, 800000},    720000},
        {"some loss holds",                     {true, 0.05, 0.05, 700000},   720000},
        {"a growing round trip cuts a sixth",   {true, 0.0, 0.30, 700000},    600000},
        {"clean again grows by 8 %",            {true, 0.0, 0.06, 600000},    648000},
        {"never far above what was sent",       {true, 0.0, 0.06, 400000},    648000},
        {"all lost halves",                     {true, 1.0, 0.06, 400000},    324000},
        {"grows while the sending keeps up",    {true, 0.0, 0.06, 240000},    349920},
    };
    // clang-format on
    VideoRateController controller(kMax);
    for (const Step& step : steps)
        EXPECT_EQ(controller.Update(step.report), step.expected) << step.what;
    VideoRateController floor(kMax, 120000);
    for (int i = 0; i < 10; ++i)
        floor.Update({true, 0.9, 0.05, 0});
    EXPECT_EQ(floor.Target(), VideoRateController::kMinBps);
}

INSTANTIATE_TEST_SUITE_P(Paths, RtcLinksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ThroughTheRelay") : std::string("Direct");
                         });

}  // namespace
}  // namespace velqo::test
