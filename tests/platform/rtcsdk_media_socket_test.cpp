// The media socket's reading: bursts larger than one read takes, datagrams of
// every size, senders taking turns, and an error left by an earlier send;
// its sending racing its closing.
#include "platform/rtcsdk/media_socket.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

struct Arrival {
    MediaEndpoint from;
    std::vector<uint8_t> data;
};

class MediaSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(receiver_.Open(
            "127.0.0.1", 0,
            [this](const MediaEndpoint& from, const uint8_t* data, size_t size) {
                std::unique_lock<std::mutex> lock(mutex_);
                arrivals_.push_back({from, std::vector<uint8_t>(data, data + size)});
                opened_.wait(lock, [this] { return !held_; });
            },
            &error))
            << error;
        ASSERT_TRUE(sender_.Open(
            "127.0.0.1", 0, [](const MediaEndpoint&, const uint8_t*, size_t) {}, &error))
            << error;
    }

    // A failed check must not leave the reader held: closing waits for it.
    void TearDown() override { Release(); }

    // Holds the reader in the first arrival's hand-over until Release.
    void Hold() { held_ = true; }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        opened_.notify_all();
    }

    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_.size();
    }

    std::vector<Arrival> Arrivals()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }

    // A datagram whose bytes tell its number and size apart.
    static std::vector<uint8_t> Datagram(size_t number, size_t size)
    {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(number * 31 + i);
        return data;
    }

    MediaSocket receiver_;
    MediaSocket sender_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool held_ = false;
    std::vector<Arrival> arrivals_;
};

TEST_F(MediaSocketTest, BurstsOfEverySizeArriveWholeInOrderWithTheirSender)
{
    // The reader is held at the first while the rest wait on the socket,
    // more than one read takes at once; sizes from empty to the largest
    // datagram, a video packet's among them.
    const std::vector<size_t> sizes = {1200, 0,    1,    65507, 160,  1200, 1200, 1200, 1200, 9000,
                                       1200, 1200, 1200, 1200,  1200, 1200, 1200, 1200, 77,   1200};
    Hold();
    for (size_t n = 0; n < sizes.size(); ++n) {
        const std::vector<uint8_t> data = Datagram(n, sizes[n]);
        ASSERT_TRUE(sender_.SendTo(receiver_.Local(), data.data(), data.size())) << n;
        if (n == 0)
            ASSERT_TRUE(WaitUntil([&] { return Count() == 1; }));
    }
    Release();
    ASSERT_TRUE(WaitUntil([&] { return Count() >= sizes.size(); }));
    const std::vector<Arrival> arrivals = Arrivals();
    ASSERT_EQ(arrivals.size(), sizes.size());
    for (size_t n = 0; n < sizes.size(); ++n) {
        EXPECT_EQ(arrivals[n].from, sender_.Local()) << n;
        EXPECT_EQ(arrivals[n].data, Datagram(n, sizes[n])) << n;
    }

    // A lone one after the burst comes as well.
    const std::vector<uint8_t> last = Datagram(99, 12);
    ASSERT_TRUE(sender_.SendTo(receiver_.Local(), last.data(), last.size()));
    ASSERT_TRUE(WaitUntil([&] { return Count() == sizes.size() + 1; }));
    EXPECT_EQ(Arrivals().back().data, last);
}

TEST_F(MediaSocketTest, ReadingGoesOnAfterAnEarlierSendMetAClosedPort)
{
    // The receiver's own send to a port nobody holds leaves an error on its
    // socket; what comes later is still read.
    MediaEndpoint closed;
    {
        MediaSocket gone;
        std::string error;
        ASSERT_TRUE(gone.Open(
            "127.0.0.1", 0, [](const MediaEndpoint&, const uint8_t*, size_t) {}, &error));
        closed = gone.Local();
    }
    const std::vector<uint8_t> probe = Datagram(1, 20);
    for (int i = 0; i < 3; ++i) {
        receiver_.SendTo(closed, probe.data(), probe.size());
        const std::vector<uint8_t> data = Datagram(i, 100);
        ASSERT_TRUE(sender_.SendTo(receiver_.Local(), data.data(), data.size()));
        ASSERT_TRUE(WaitUntil([&] { return Count() == static_cast<size_t>(i + 1); })) << i;
        EXPECT_EQ(Arrivals().back().data, data);
    }
}

TEST_F(MediaSocketTest, EachDatagramComesWithItsOwnSenderWhenSendersTakeTurns)
{
    // Two senders in an uneven order, the first ones waiting together for
    // one read while the reader is held, the rest read one by one: the
    // sender read before must never stand for the next one's.
    MediaSocket other;
    std::string error;
    ASSERT_TRUE(other.Open(
        "127.0.0.1", 0, [](const MediaEndpoint&, const uint8_t*, size_t) {}, &error))
        << error;
    MediaSocket* const senders[] = {&sender_, &other};
    const std::vector<int> order = {0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    // Made once, as the channel keeps them; one that is not an address
    // sends nothing.
    const MediaSocket::Destination to = MediaSocket::DestinationOf(receiver_.Local());
    const uint8_t byte = 1;
    EXPECT_FALSE(sender_.SendTo(MediaSocket::DestinationOf({"receiver", receiver_.Local().port}), &byte, 1));
    Hold();
    for (size_t n = 0; n < order.size(); ++n) {
        const std::vector<uint8_t> data = Datagram(n, 40);
        ASSERT_TRUE(senders[order[n]]->SendTo(to, data.data(), data.size())) << n;
        if (n == 0)
            ASSERT_TRUE(WaitUntil([&] { return Count() == 1; }));
        if (n == order.size() / 2)
            Release();
        if (n >= order.size() / 2)
            ASSERT_TRUE(WaitUntil([&] { return Count() == n + 1; })) << n;
    }
    const std::vector<Arrival> arrivals = Arrivals();
    ASSERT_EQ(arrivals.size(), order.size());
    for (size_t n = 0; n < order.size(); ++n) {
        EXPECT_EQ(arrivals[n].from, senders[order[n]]->Local()) << n;
        EXPECT_EQ(arrivals[n].data, Datagram(n, 40)) << n;
    }
}

// A pipeline's thread sends while the channel's socket is closed and opened
// again, and the process opens other sockets in between, which get the
// descriptor numbers given back: every datagram leaves from one of the media
// socket's own ports, never from another socket's.
TEST_F(MediaSocketTest, ASendRacingACloseNeverLeavesFromAnotherSocket)
{
    MediaSocket media;
    std::set<int> own_ports;
    std::atomic<bool> sending{true};
    const MediaEndpoint to = receiver_.Local();
    std::thread pipeline([&] {
        const uint8_t byte = 7;
        while (sending) {
            media.SendTo(to, &byte, 1);
            std::this_thread::yield();
        }
    });
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int round = 0; round < 300; ++round) {
        std::string error;
        ASSERT_TRUE(media.Open(
            "127.0.0.1", 0, [](const MediaEndpoint&, const uint8_t*, size_t) {}, &error))
            << error;
        own_ports.insert(media.Local().port);
        std::this_thread::yield();
        media.Close();
        const int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(other, 0);
        ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&loopback), sizeof(loopback)), 0);
        std::this_thread::yield();
        close(other);
    }
    sending = false;
    pipeline.join();
    // The last datagrams on their way: a marker behind them, sent again
    // until one arrives, since the flood may have filled the receiver's
    // buffer and a full buffer drops what comes.
    const uint8_t end = 9;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Arrival> arrivals = Arrivals();
        if (!arrivals.empty() && arrivals.back().from == sender_.Local())
            return true;
        sender_.SendTo(to, &end, 1);
        return false;
    }));
    size_t strays = 0;
    for (const Arrival& arrival : Arrivals())
        if (!(arrival.from == sender_.Local()) && !own_ports.count(arrival.from.port))
            ++strays;
    EXPECT_EQ(strays, 0u) << "datagrams sent out of other sockets";
    EXPECT_GT(Arrivals().size(), 1u) << "nothing was sent while open";
}

}  // namespace
}  // namespace velqo::test
