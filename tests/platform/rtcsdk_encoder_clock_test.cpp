// The time the video encoder is shown: a stretch without pictures (the
// video paused, the process stopped) is one picture's time to it, and
// what it makes keeps the camera's time; with the real encoder, the video
// comes back from a pause at the rate it is asked for.
#include "platform/rtcsdk/camera_capture.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/encoder_clock.h"
#include "platform/rtcsdk/video_rtp.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace velqo::test {
namespace {

using rtcsdk::EncoderClock;
using Ns = EncoderClock::Ns;

constexpr Ns kPictureNs = 66'666'667;  // 15 a second
constexpr Ns kSecondNs = 1'000'000'000;

TEST(EncoderClock, AStretchWithoutPicturesIsOnePicturesTimeAndShortSpacingsStay)
{
    struct Case {
        const char* name;
        std::vector<Ns> camera;   // the pictures' times as they come
        std::vector<Ns> encoder;  // as the encoder is to see them
    };
    const Ns p = kPictureNs;
    const Ns stop = 20 * kSecondNs;
    const Case cases[] = {
        {"fifteen a second", {0, p, 2 * p, 3 * p}, {0, p, 2 * p, 3 * p}},
        // At half the frame rate, with a frame left out on a busy machine:
        // the encoder must see the rate it really gets.
        {"half the frame rate, one left out", {0, 2 * p, 4 * p, 8 * p}, {0, 2 * p, 4 * p, 8 * p}},
        {"just under the longest spacing",
         {0, EncoderClock::kLongestSpacingNs},
         {0, EncoderClock::kLongestSpacingNs}},
        {"a pause of a second", {0, p, kSecondNs + 2 * p, kSecondNs + 3 * p}, {0, p, 2 * p, 3 * p}},
        {"a stop of 20 s", {10 * p, 11 * p, stop + 12 * p, stop + 13 * p}, {10 * p, 11 * p, 12 * p, 13 * p}},
        {"two stops",
         {0, stop + p, stop + 2 * p, 2 * stop + 3 * p, 2 * stop + 4 * p},
         {0, p, 2 * p, 3 * p, 4 * p}},
    };
    for (const Case& c : cases) {
        EncoderClock clock;
        std::vector<Ns> seen;
        for (Ns pts : c.camera)
            seen.push_back(clock.In(pts, kPictureNs));
        EXPECT_EQ(seen, c.encoder) << c.name;
        // What the encoder makes of them is stamped with the camera's time.
        for (size_t i = 0; i < c.camera.size(); ++i)
            EXPECT_EQ(clock.Out(c.encoder[i]), c.camera[i]) << c.name << ", picture " << i;
    }
}

TEST(EncoderClock, APictureStillInTheEncoderAsTheStopEndsKeepsItsOwnTime)
{
    EncoderClock clock;
    const Ns stop = 20 * kSecondNs;
    EXPECT_EQ(clock.In(0, kPictureNs), 0u);
    EXPECT_EQ(clock.In(kPictureNs, kPictureNs), kPictureNs);
    // The next picture comes in before the last came out.
    EXPECT_EQ(clock.In(stop + 2 * kPictureNs, kPictureNs), 2 * kPictureNs);
    EXPECT_EQ(clock.Out(0), 0u);
    EXPECT_EQ(clock.Out(kPictureNs), kPictureNs);
    EXPECT_EQ(clock.Out(2 * kPictureNs), stop + 2 * kPictureNs);
    // Without a duration the spacing before the stop stands for a picture's time.
    EXPECT_EQ(clock.In(2 * stop, EncoderClock::kNone), 3 * kPictureNs);
    EXPECT_EQ(clock.Out(3 * kPictureNs), 2 * stop);
    EXPECT_EQ(clock.In(EncoderClock::kNone, kPictureNs), EncoderClock::kNone);
    // A new pipeline's times start anew.
    clock.Forget();
    EXPECT_EQ(clock.In(5 * kSecondNs, kPictureNs), 5 * kSecondNs);
    EXPECT_EQ(clock.Out(5 * kSecondNs), 5 * kSecondNs);
}

// The encoder's bits per second over a span of the steady clock.
class SentBits {
public:
    using Clock = std::chrono::steady_clock;
    void Add(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back({Clock::now(), bytes});
    }
    double Rate(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t bytes = 0;
        for (const auto& [at, size] : sent_)
            if (at >= from && at < to)
                bytes += size;
        return static_cast<double>(bytes) * 8 / std::chrono::duration<double>(to - from).count();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, size_t>> sent_;
};

// Back from a pause of a few seconds the encoder sends what it is asked
// for, as before the pause: libvpx, shown the pause as its pictures'
// spacing, sent half of it for the rest of the call.
TEST(EncoderClock, TheVideoComesBackFromAPauseAtItsTarget)
{
    using namespace std::chrono_literals;
    rtcsdk::CameraCapture camera;
    SentBits sent;
    std::string error;
    ASSERT_TRUE(camera.Start(
        rtcsdk::DeviceCatalog::TestDevice(rtcsdk::DeviceKind::kCamera, "camera", "camera"),
        rtcsdk::FormatOfProfile(20, false), [](const QImage&, QSize) { return QSize(); },
        [&sent](const uint8_t*, size_t size) { sent.Add(size); }, nullptr, &error))
        << error;
    QThread::msleep(3000);
    const auto before = SentBits::Clock::now();
    QThread::msleep(3000);
    const double clean = sent.Rate(before, SentBits::Clock::now());
    ASSERT_GT(clean, rtcsdk::video_rtp::kBitrate * 0.8) << "the test picture fills its target";
    camera.SetStep({1, 1, true});
    QThread::msleep(2500);
    camera.SetStep({1, 1, false});
    // The key frame that starts the video again, and the encoder's buffer
    // refilling, are over within a second or two.
    QThread::msleep(2000);
    const auto after = SentBits::Clock::now();
    QThread::msleep(3000);
    const double back = sent.Rate(after, SentBits::Clock::now());
    camera.Stop();
    EXPECT_GT(back, clean * 0.85) << "before the pause " << clean << " b/s, after it " << back << " b/s";
}

}  // namespace
}  // namespace velqo::test
