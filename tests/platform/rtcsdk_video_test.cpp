// Pictures between stand-in engines on loopback: the test cameras' colour
// bars travel as VP8 in RTP from member to member and are drawn in the
// window set for the sender. And a camera's frames left out while no own
// view wants them.
#include "platform/rtcsdk/camera_capture.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/platform/rtc_call_fixture.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velqo::test {
namespace {

using namespace rtcsdk;

constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;

// Lets the event loop run for a while (the views draw on it).
void RunFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class RtcVideoTest : public RtcCallFixture {
protected:
    // The teacher sends its camera; the student shows it in window_.
    void JoinBoth(int render_mode = kRenderFit, QSize size = QSize(320, 180))
    {
        window_.resize(size);
        window_.show();
        teacher_ = Make();
        ASSERT_EQ(teacher_->engine->EnableVideo(), kRtcOk);
        ASSERT_EQ(teacher_->engine->JoinChannel("ck-1001", kChannel, nullptr, kTeacher), kRtcOk);
        ASSERT_TRUE(teacher_->events.WaitFor("joined"));
        student_ = Joined(kStudent);
        VideoCanvas canvas;
        canvas.view = reinterpret_cast<void*>(window_.winId());
        canvas.render_mode = render_mode;
        canvas.uid = kTeacher;
        ASSERT_EQ(student_->engine->SetupRemoteVideo(canvas), kRtcOk);
    }

    // The student's decoded pictures of the teacher's video, counted while
    // the view draws.
    uint64_t FramesAfter(int ms)
    {
        RunFor(ms);
        return student_->engine->VideoFramesOf(kTeacher);
    }

    QWidget window_;
    std::unique_ptr<Member> teacher_;
    std::unique_ptr<Member> student_;
};

TEST_F(RtcVideoTest, TheTeachersColourBarsAppearInTheStudentsWindowUntilVideoIsMuted)
{
    JoinBoth();
    ASSERT_TRUE(Has(student_->events, "first-remote-decoded", kTeacher));
    ASSERT_TRUE(Has(student_->events, "first-remote-frame", kTeacher));
    const RtcEvent first = student_->events.Events("first-remote-frame")[0];
    EXPECT_EQ(first.a, 320);
    EXPECT_EQ(first.b, 180);

    auto* view = window_.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    // The third of the seven bars is cyan: little red, much green and blue
    // (not mirrored: a remote picture is shown as sent).
    const QImage shown = window_.grab().toImage();
    if (const char* path = std::getenv("RTC_VIDEO_SHOT"))
        shown.save(QString::fromLocal8Bit(path));
    const QColor cyan = shown.pixelColor(shown.width() * 5 / 14, shown.height() / 3);
    EXPECT_LT(cyan.red(), 60) << cyan.name().toStdString();
    EXPECT_GT(cyan.green(), 150) << cyan.name().toStdString();
    EXPECT_GT(cyan.blue(), 150) << cyan.name().toStdString();
    const QColor blue_bar = shown.pixelColor(shown.width() * 13 / 14, shown.height() / 3);
    EXPECT_GT(blue_bar.blue(), 150) << blue_bar.name().toStdString();
    EXPECT_LT(blue_bar.green(), 60) << blue_bar.name().toStdString();

    // The same window set again keeps its view and the picture in it: a
    // new view would show nothing until the next frame.
    VideoCanvas again;
    again.view = reinterpret_cast<void*>(window_.winId());
    again.render_mode = kRenderFit;
    again.uid = kTeacher;
    ASSERT_EQ(student_->engine->SetupRemoteVideo(again), kRtcOk);
    RunFor(100);
    EXPECT_EQ(window_.findChildren<VideoView*>(), QList<VideoView*>{view});
    EXPECT_FALSE(view->LastFrame().isNull());

    // Muted, the teacher's camera stops sending: no new pictures arrive.
    teacher_->parameters->SetBool("rtc.video.mute_me", true);
    ASSERT_TRUE(Has(student_->events, "mute-video", kTeacher, 1));
    const uint64_t settled = FramesAfter(300);
    EXPECT_EQ(FramesAfter(500), settled);
    // Unmuted, they come again (from the next key frame).
    teacher_->parameters->SetBool("rtc.video.mute_me", false);
    ASSERT_TRUE(Has(student_->events, "mute-video", kTeacher, 0));
    EXPECT_TRUE(WaitUntil([&] { return student_->engine->VideoFramesOf(kTeacher) > settled + 5; }, 5000));

    // Muting the teacher here leaves the window as it was, though pictures
    // still come.
    student_->parameters->SetObject("rtc.video.mute_peer", R"({"uid":1001,"mute":true})");
    RunFor(200);
    const QImage before = view->LastFrame();
    const uint64_t decoded = student_->engine->VideoFramesOf(kTeacher);
    EXPECT_TRUE(WaitUntil([&] { return student_->engine->VideoFramesOf(kTeacher) > decoded + 5; }, 5000));
    RunFor(100);
    EXPECT_EQ(view->LastFrame().cacheKey(), before.cacheKey());
}

// The pictures come scaled to their place in the view (the whole picture,
// or the view filled and the rest cut off), and follow its size: the
// student's view of the teacher, and the teacher's own preview.
TEST_F(RtcVideoTest, PicturesComeAtTheSizeOfTheirPlaceInTheView)
{
    JoinBoth(kRenderFit, QSize(240, 180));
    QWidget own;
    own.resize(240, 180);
    own.show();
    VideoCanvas canvas;
    canvas.view = reinterpret_cast<void*>(own.winId());
    canvas.render_mode = kRenderHidden;
    ASSERT_EQ(teacher_->engine->SetupLocalVideo(canvas), kRtcOk);
    ASSERT_TRUE(Has(student_->events, "first-remote-frame", kTeacher));
    const RtcEvent first = student_->events.Events("first-remote-frame")[0];
    EXPECT_EQ(QSize(first.a, first.b), QSize(320, 180)) << "the events tell the video's own size";

    const struct {
        const char* name;
        QWidget* window;
        QSize picture;
        QSize larger_window;
        QSize larger_picture;
    } cases[] = {
        {"the whole picture", &window_, {240, 135}, {480, 400}, {480, 270}},
        {"the view filled", &own, {320, 180}, {480, 400}, {711, 400}},
    };
    for (const auto& c : cases) {
        auto* view = c.window->findChild<VideoView*>();
        ASSERT_NE(view, nullptr) << c.name;
        const auto shown = [view] { return view->LastFrame().size(); };
        EXPECT_TRUE(WaitUntil([&] { return shown() == c.picture; }, 5000))
            << c.name << ": " << shown().width() << "x" << shown().height();
        c.window->resize(c.larger_window);
        EXPECT_TRUE(WaitUntil([&] { return shown() == c.larger_picture; }, 5000))
            << c.name << ": " << shown().width() << "x" << shown().height();
    }
}

// While no own view wants the camera's frames they are left out, and the
// encoder goes on as before; wanted again, they come again.
TEST(CameraCapture, FramesNobodyWantsAreLeftOutWhileTheVideoIsStillSent)
{
    CameraCapture camera;
    std::atomic<int> frames{0};
    std::atomic<int> packets{0};
    camera.SetFramesWanted(false);
    std::string error;
    ASSERT_TRUE(camera.Start(
        DeviceCatalog::TestDevice(DeviceKind::kCamera, "camera", "camera"), FormatOfProfile(20, false),
        [&frames](const QImage&, QSize) {
            ++frames;
            return QSize();
        },
        [&packets](const uint8_t*, size_t) { ++packets; }, nullptr, &error))
        << error;
    ASSERT_TRUE(WaitUntil([&] { return packets > 20; }, 5000));
    EXPECT_EQ(frames, 0);
    camera.SetFramesWanted(true);
    EXPECT_TRUE(WaitUntil([&] { return frames > 5; }, 5000));
    camera.Stop();
}

// A narrow way changes the picture's size while the camera runs: a step
// taken while a frame is on its way to the encoder must not stop the
// video for good (it did, now and then, with the frame's old size
// refused on the way).
TEST(CameraCapture, ThePictureChangesSizeWhileFramesFlowWithoutStoppingTheVideo)
{
    CameraCapture camera;
    std::atomic<int> packets{0};
    std::atomic<int> errors{0};
    std::string error;
    ASSERT_TRUE(camera.Start(
        DeviceCatalog::TestDevice(DeviceKind::kCamera, "camera", "camera"), FormatOfProfile(20, false),
        [](const QImage&, QSize) { return QSize(); }, [&packets](const uint8_t*, size_t) { ++packets; },
        [&errors](const std::string&) { ++errors; }, &error))
        << error;
    ASSERT_TRUE(WaitUntil([&] { return packets > 5; }, 5000));
    for (int i = 0; i < 400; ++i) {
        camera.SetStep(i % 2 == 0 ? VideoStep{2, 1, false} : VideoStep{1, 1, false});
        QThread::usleep(1000 + (i * 37) % 3000);
    }
    const int after_steps = packets;
    EXPECT_TRUE(WaitUntil([&] { return packets > after_steps + 10; }, 5000)) << "the video goes on";
    EXPECT_EQ(errors, 0);
    camera.Stop();
}

// A hidden view (its tile showing a closed camera) is left alone while
// pictures keep coming, and shows the newest at once when it shows again.
TEST_F(RtcVideoTest, AHiddenViewWaitsAndShowsTheNewestPictureWhenShownAgain)
{
    JoinBoth();
    auto* view = window_.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    window_.hide();
    RunFor(100);
    const qint64 hidden = view->LastFrame().cacheKey();
    const uint64_t decoded = student_->engine->VideoFramesOf(kTeacher);
    EXPECT_TRUE(WaitUntil([&] { return student_->engine->VideoFramesOf(kTeacher) > decoded + 5; }, 5000));
    RunFor(100);
    EXPECT_EQ(view->LastFrame().cacheKey(), hidden);

    window_.show();
    EXPECT_NE(view->LastFrame().cacheKey(), hidden) << "the newest picture, without waiting for the next";
    const qint64 shown = view->LastFrame().cacheKey();
    EXPECT_TRUE(WaitUntil([&] { return view->LastFrame().cacheKey() != shown; }));
}

TEST_F(RtcVideoTest, TheReceivingGradeFallsWhenTheVideoLosesPackets)
{
    JoinBoth();
    ASSERT_TRUE(Has(student_->events, "first-remote-decoded", kTeacher));
    // Nothing lost on loopback: the teacher's grade is good or better
    // (a busy machine may delay a frame's packets: jitter).
    ASSERT_TRUE(student_->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "network" && e.uid == kTeacher && e.b >= kQualityExcellent && e.b <= kQualityGood;
    }));
    teacher_->engine->SetVideoSendLoss(0.3);
    student_->events.Clear();
    EXPECT_TRUE(student_->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "network" && e.uid == kTeacher && e.b >= kQualityBad; }));
    // The student's own receiving grade follows.
    EXPECT_TRUE(student_->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "network" && e.uid == 0 && e.b >= kQualityBad; }));
    teacher_->engine->SetVideoSendLoss(0);
    student_->events.Clear();
    EXPECT_TRUE(student_->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "network" && e.uid == kTeacher && e.b >= kQualityExcellent && e.b <= kQualityGood;
    }));
}

// The student's receiver reports tell the teacher what its video lost: the
// teacher's sending grade falls with the loss and recovers after it.
TEST_F(RtcVideoTest, TheSendingGradeFollowsTheReceiversReports)
{
    JoinBoth();
    ASSERT_TRUE(Has(student_->events, "first-remote-decoded", kTeacher));
    auto sending = [this](int lowest, int highest) {
        return teacher_->events.WaitFor([=](const RtcEvent& e) {
            return e.kind == "network" && e.uid == 0 && e.a >= lowest && e.a <= highest;
        });
    };
    ASSERT_TRUE(sending(kQualityExcellent, kQualityGood));
    teacher_->engine->SetVideoSendLoss(0.3);
    teacher_->events.Clear();
    EXPECT_TRUE(sending(kQualityBad, kQualityVeryBad));
    teacher_->engine->SetVideoSendLoss(0);
    teacher_->events.Clear();
    EXPECT_TRUE(sending(kQualityExcellent, kQualityGood));
}

TEST_F(RtcVideoTest, StrangersPacketsAreDroppedAndLeavingFreesTheReceivers)
{
    JoinBoth();
    ASSERT_TRUE(Has(student_->events, "first-remote-decoded", kTeacher));
    EXPECT_EQ(student_->engine->VideoReceivers(), std::vector<unsigned>{kTeacher});
    const uint64_t frames = student_->engine->VideoFramesOf(kTeacher);

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(student_->engine->VideoPort()));
    const unsigned char packet[12] = {0x80, 97, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
    for (int i = 0; i < 20; ++i)
        sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(fd);
    EXPECT_TRUE(WaitUntil([&] { return student_->engine->DroppedVideoPackets() >= 20; }));
    // The teacher's pictures go on.
    EXPECT_TRUE(WaitUntil([&] { return student_->engine->VideoFramesOf(kTeacher) > frames + 5; }));

    ASSERT_EQ(teacher_->engine->LeaveChannel(), kRtcOk);
    ASSERT_TRUE(Has(student_->events, "user-offline", kTeacher));
    EXPECT_TRUE(student_->engine->VideoReceivers().empty());
    EXPECT_EQ(teacher_->engine->VideoPort(), 0);
    EXPECT_FALSE(teacher_->engine->PreviewRunning());  // the camera was only sending
}

TEST_F(RtcVideoTest, ACameraThatCannotOpenIsReportedAndTheCallGoesOn)
{
    const DeviceEntry standard = DeviceCatalog::TestDevice(DeviceKind::kCamera, "test-camera", "Test camera");
    DeviceCatalog::Instance().SetTestEntries(
        DeviceKind::kCamera, {standard, {"broken-camera", "Broken", "v4l2src", "/dev/video97", true}});
    auto teacher = Make();
    auto* cameras = Query<VideoDeviceManager>(*teacher->engine, kVideoDeviceManagerId);
    ASSERT_EQ(cameras->SetDevice("broken-camera"), kRtcOk);
    ASSERT_EQ(teacher->engine->EnableVideo(), kRtcOk);
    ASSERT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, kTeacher), kRtcOk);
    ASSERT_TRUE(teacher->events.WaitFor("joined"));
    EXPECT_TRUE(teacher->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorDeviceFailed; }));
    // The call goes on: the student hears of the teacher and gets a
    // receiver for its (silent) video; choosing a working camera sends.
    auto student = Joined(kStudent);
    ASSERT_TRUE(Has(student->events, "user-joined", kTeacher));
    EXPECT_TRUE(
        WaitUntil([&] { return student->engine->VideoReceivers() == std::vector<unsigned>{kTeacher}; }));
    ASSERT_EQ(cameras->SetDevice("test-camera"), kRtcOk);
    EXPECT_TRUE(Has(student->events, "first-remote-decoded", kTeacher));
    cameras->Release();
}

}  // namespace
}  // namespace velqo::test
