// A call between two homes behind address-translating routers, made of
// network namespaces: the broker (over TLS), a coturn relay and devserver,
// serving on the public address, sit on the public network, whose firewall
// keeps the homes from reaching each other directly. Each member logs in
// and enters the lesson from its home, as a client would, and takes its
// call key and relay credentials from the admission. The teacher's colour
// bars reach the student's window and the student's tone reaches the
// teacher through the relay, and over a lossy, narrow uplink the picture
// keeps coming while the video's rate gives way, then comes back. With the
// firewall open and a relay that refuses the credentials, the media goes
// directly; a broker certificate for another name fails the call with 1106;
// the relay refuses to forward into a home's private network.
// MIROLAN_NETNS_LOGS names a folder for the members' engine logs.
#include "tools/devserver/seed_data.h"

#include "libcomms/role_type.h"
#include "tests/support/dev_server_admission.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/network_lab_test.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/turn_probe.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace velqo::test {
namespace {

constexpr char kSecret[] = "lab-relay-secret";
constexpr int kRelayPort = 3478;
constexpr int kStunPort = 3479;

// What a member's last status line said.
struct Status {
    // Decoded frames of the peer's video, counted on where the engine made
    // its receiver anew (a new link after an address change starts at 0).
    long frames = -1;
    QColor pixel;
    int heard = 0;
    int target = 0;
    int sent = 0;
};

// A member program running in a home: its status lines as they come.
class HomeMember {
public:
    bool Start(const std::vector<std::string>& prefix, const QStringList& arguments)
    {
        QStringList words;
        for (size_t i = 1; i < prefix.size(); ++i)
            words << QString::fromStdString(prefix[i]);
        words << QStringLiteral(RTC_HOME_MEMBER_PROGRAM) << arguments;
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(prefix.front()), words);
        return process_.waitForStarted(5000);
    }
    ~HomeMember()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    const Status& Last() const { return last_; }
    long Lines() const { return lines_; }
    const QString& Said() const { return said_; }
    // Every status line so far, for a failure's message.
    std::string History() const { return history_.toStdString(); }
    // Waits for a status line that satisfies done.
    bool WaitFor(const std::function<bool(const Status&)>& done, int timeout_ms)
    {
        return WaitUntil([&] { return lines_ > 0 && done(last_); }, timeout_ms);
    }

private:
    void Read()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("status "))) {
                said_ += line + QLatin1Char('\n');
                continue;
            }
            history_ += line.mid(7) + QLatin1Char('\n');
            Status status;
            for (const QString& field : line.mid(7).split(QLatin1Char(' '))) {
                const QString name = field.section(QLatin1Char('='), 0, 0);
                const QString value = field.section(QLatin1Char('='), 1);
                if (name == QLatin1String("frames"))
                    status.frames = value.toLong();
                else if (name == QLatin1String("pixel"))
                    status.pixel = QColor(value);
                else if (name == QLatin1String("heard"))
                    status.heard = value.toInt();
                else if (name == QLatin1String("target"))
                    status.target = value.toInt();
                else if (name == QLatin1String("sent"))
                    status.sent = value.toInt();
            }
            if (status.frames < receiver_frames_)
                earlier_receivers_frames_ += receiver_frames_;
            receiver_frames_ = status.frames;
            status.frames += earlier_receivers_frames_;
            last_ = status;
            ++lines_;
        }
    }

    QProcess process_;
    Status last_;
    long receiver_frames_ = 0;
    long earlier_receivers_frames_ = 0;
    long lines_ = 0;
    QString said_;
    QString history_;
};

bool IsCyan(const QColor& c)
{
    return c.isValid() && c.red() < 60 && c.green() > 150 && c.blue() > 150;
}

class NetworkCallTest : public NetworkLabTest {
protected:
    void SetUp() override
    {
        NetworkLabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(certificates_.Make(CertificateNames())) << certificates_.Error();
        bool broker_started = false, relay_started = false;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] {
            broker_.UseTls(certificates_.CertFile(), certificates_.KeyFile(), NetworkLab::kPublicAddress);
            broker_started = broker_.Start();
            turnaccess::TurnSettings settings;
            settings.listen_address = NetworkLab::kPublicAddress;
            settings.port = kRelayPort;
            settings.stun_port = kStunPort;
            settings.secret = kSecret;
            settings.log_requests = true;
            relay_started = relay_.Start(settings);
        })) << lab_.Error();
        ASSERT_TRUE(broker_started) << broker_.Error() << broker_.Log();
        ASSERT_TRUE(relay_started) << relay_.Error();
    }

    // What the broker's certificate holds: the public address.
    virtual std::vector<std::string> CertificateNames() const
    {
        return {std::string("IP:") + NetworkLab::kPublicAddress};
    }

    // devserver on the public address, provisioning admissions on the
    // broker's loopback listener and issuing relay credentials made with
    // secret; false with its log.
    bool StartBackend(const char* secret)
    {
        backend_.RunIn(lab_.Prefix(NetworkLab::kPublic));
        const bool started = backend_.Start(
            {QStringLiteral("--listen"), QString::fromLatin1(NetworkLab::kPublicAddress),
             QStringLiteral("--broker"), QString::fromStdString(broker_.Address()),
             QStringLiteral("--broker-admin-file"), QString::fromStdString(broker_.AdminFile()),
             QStringLiteral("--turn-secret"), QString::fromLatin1(secret)});
        EXPECT_TRUE(started) << backend_.Log().toStdString();
        return started;
    }

    // The member of role logs in and enters the lesson from home, as its
    // client would.
    EnterCourseRoomResponse::Data Admit(NetworkLab::Place home, int role)
    {
        EnterCourseRoomResponse reply;
        EXPECT_TRUE(lab_.Inside(home, [&] { reply = EnterAt(backend_.BaseUrl(), role); })) << lab_.Error();
        EXPECT_FALSE(reply.hasError) << reply.message << "\n" << backend_.Log().toStdString();
        return reply.data;
    }

    static unsigned Uid(int role) { return SeedData::AccountOf(role).agora_uid; }

    // The STUN service and the relay with the admission's credentials, as
    // the README's configuration names them.
    std::unique_ptr<HomeMember> StartMember(NetworkLab::Place home, int role, int peer_role, bool video)
    {
        const EnterCourseRoomResponse::Data admission = Admit(home, role);
        const QStringList servers{
            QStringLiteral("stun://%1:%2").arg(NetworkLab::kPublicAddress).arg(kStunPort),
            QStringLiteral("turn://") +
                QUrl::toPercentEncoding(QString::fromStdString(admission.turnUsername)) + ':' +
                QUrl::toPercentEncoding(QString::fromStdString(admission.turnPassword)) + '@' +
                NetworkLab::kPublicAddress + ':' + QString::number(kRelayPort)};
        QStringList arguments{QStringLiteral("--broker"),
                              QStringLiteral("%1:%2").arg(NetworkLab::kPublicAddress).arg(broker_.TlsPort()),
                              QStringLiteral("--ca"),
                              QString::fromStdString(certificates_.CaFile()),
                              QStringLiteral("--ice"),
                              servers.join(QLatin1Char(' ')),
                              QStringLiteral("--channel"),
                              QString::fromStdString(admission.commChannelId),
                              QStringLiteral("--uid"),
                              QString::number(Uid(role)),
                              QStringLiteral("--key"),
                              QString::fromStdString(admission.channelKey),
                              QStringLiteral("--peer"),
                              QString::number(Uid(peer_role))};
        if (video)
            arguments << QStringLiteral("--video");
        if (qEnvironmentVariableIsSet("MIROLAN_NETNS_LOGS"))
            arguments << QStringLiteral("--log")
                      << QStringLiteral("%1/member-%2.log")
                             .arg(qEnvironmentVariable("MIROLAN_NETNS_LOGS"))
                             .arg(Uid(role));
        auto member = std::make_unique<HomeMember>();
        EXPECT_TRUE(member->Start(lab_.Prefix(home), arguments));
        return member;
    }

    // The teacher in home A sends the colour bars, the student in home B
    // its tone; true once the picture shows and the tone is heard.
    bool StartLesson()
    {
        teacher_ = StartMember(NetworkLab::kHomeA, kRoleTeacher, kRoleStudent, true);
        student_ = StartMember(NetworkLab::kHomeB, kRoleStudent, kRoleTeacher, false);
        const bool shown =
            student_->WaitFor([](const Status& s) { return s.frames > 0 && IsCyan(s.pixel); }, 40000);
        EXPECT_TRUE(shown) << "student: " << student_->Said().toStdString() << " pixel "
                           << student_->Last().pixel.name().toStdString() << "\nrelay: " << relay_.Log();
        const bool heard = teacher_->WaitFor([](const Status& s) { return s.heard > 0; }, 20000);
        EXPECT_TRUE(heard) << "teacher: " << teacher_->Said().toStdString();
        return shown && heard;
    }

    // Over span, the teacher's picture moves on at the student in every
    // stretch of two seconds; the stretches in which it stood, in seconds
    // from now (empty: none).
    std::string PictureStoodStill(std::chrono::seconds span)
    {
        std::string stood;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < std::chrono::milliseconds(span).count()) {
            const qint64 at = clock.elapsed();
            const long before = student_->Last().frames;
            if (!student_->WaitFor([&](const Status& s) { return s.frames > before + 5 && IsCyan(s.pixel); },
                                   2000))
                stood += std::to_string(at / 1000) + "s ";
            Settle(static_cast<int>(std::max<qint64>(0, 2000 - (clock.elapsed() - at))));
        }
        return stood;
    }

    // Neither member saw the other leave the call.
    void ExpectNobodyLeft()
    {
        for (HomeMember* member : {teacher_.get(), student_.get()})
            EXPECT_FALSE(member->Said().contains(QStringLiteral("user-offline")))
                << member->Said().toStdString();
    }

    // The allocations the relay made for uid (its log names each request's
    // user, "<expiry>:<uid>").
    int AllocationsOf(unsigned uid) const
    {
        const QRegularExpression allocated(
            QStringLiteral(":%1>: incoming packet ALLOCATE processed, success").arg(uid));
        int count = 0;
        for (auto it = allocated.globalMatch(QString::fromStdString(relay_.Log(0))); it.hasNext(); it.next())
            ++count;
        return count;
    }

    TlsCertificates certificates_;
    MosquittoBroker broker_;
    TurnRelay relay_;
    DevServerProcess backend_;
    std::unique_ptr<HomeMember> teacher_;
    std::unique_ptr<HomeMember> student_;
};

TEST_F(NetworkCallTest, PictureAndToneCrossTwoAddressTranslationsThroughTheRelay)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    // The direct paths were tried, and the firewall took them.
    EXPECT_GT(lab_.PacketsBetweenHomes(), 0);
    // One allocation for each member's one link.
    EXPECT_EQ(AllocationsOf(Uid(kRoleTeacher)), 1) << relay_.Log(0);
    EXPECT_EQ(AllocationsOf(Uid(kRoleStudent)), 1);
}

// The backend serves the homes on the public address: its answers name it,
// and the addresses in them and its heartbeat channel are reachable there.
TEST_F(NetworkCallTest, TheBackendServesTheHomesOnThePublicAddress)
{
    ASSERT_TRUE(StartBackend(kSecret));
    EXPECT_EQ(backend_.PublicUrl(), backend_.BaseUrl());
    const EnterCourseRoomResponse::Data admission = Admit(NetworkLab::kHomeA, kRoleTeacher);
    EXPECT_FALSE(admission.turnUsername.empty());
    EXPECT_FALSE(admission.channelKey.empty());
    bool heartbeat_reached = false;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] {
        QTcpSocket socket;
        socket.connectToHost(QString::fromLatin1(NetworkLab::kPublicAddress), backend_.HeartbeatPort());
        heartbeat_reached = socket.waitForConnected(5000);
    }));
    EXPECT_TRUE(heartbeat_reached);
}

TEST_F(NetworkCallTest, OverALossyNarrowUplinkThePictureKeepsComingAndTheRateGivesWayThenReturns)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    const int clean = teacher_->Last().target;
    ASSERT_GT(clean, 0);
    ASSERT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 300, 0.10)) << lab_.Error();
    const long frames_before = student_->Last().frames;
    // Narrower than the call: the rate gives way for the queue (the loss
    // alone is mostly mended by sending packets again). On a busy machine
    // the steps down took more than 30 s.
    EXPECT_TRUE(teacher_->WaitFor([&](const Status& s) { return s.target < clean * 3 / 4; }, 60000))
        << "target " << teacher_->Last().target << " of " << clean << "\n"
        << teacher_->History();
    // The encoder follows.
    EXPECT_TRUE(
        teacher_->WaitFor([&](const Status& s) { return s.sent > 0 && s.sent < clean * 3 / 4; }, 20000))
        << teacher_->History();
    const int lowest_sent = teacher_->Last().sent;
    // Still pictures, still the colour bars.
    EXPECT_TRUE(student_->WaitFor(
        [&](const Status& s) { return s.frames > frames_before + 15 && IsCyan(s.pixel); }, 20000))
        << "student:\n"
        << student_->History() << "teacher:\n"
        << teacher_->History();

    ASSERT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 0, 0)) << lab_.Error();
    EXPECT_TRUE(teacher_->WaitFor([&](const Status& s) { return s.target >= clean * 9 / 10; }, 60000))
        << "target " << teacher_->Last().target << " of " << clean << "\n"
        << teacher_->History();
    EXPECT_TRUE(teacher_->WaitFor([&](const Status& s) { return s.sent > lowest_sent; }, 20000))
        << "sent " << teacher_->Last().sent << ", at the lowest " << lowest_sent;
}

// The teacher's machine moves to a new subnet (a laptop from Wi-Fi to a
// cable): its old address, and every path from it, is gone. The engine
// sees the change, connects the call again and starts its media link anew:
// the picture comes back within 3 s.
TEST_F(NetworkCallTest, AfterTheSendersAddressChangesThePictureIsBackWithinThreeSeconds)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    ASSERT_FALSE(lab_.MoveHome(NetworkLab::kHomeA).empty()) << lab_.Error();
    const long frames_at_move = student_->Last().frames;
    // Frames still on their way when the address went are a few; more than
    // half a second of pictures came over the new path.
    EXPECT_TRUE(student_->WaitFor(
        [&](const Status& s) { return s.frames > frames_at_move + 15 && IsCyan(s.pixel); }, 3000))
        << "student:\n"
        << student_->History() << "teacher:\n"
        << teacher_->History() << teacher_->Said().toStdString();
    EXPECT_EQ(AllocationsOf(Uid(kRoleTeacher)), 2) << "a relay address from the new one" << relay_.Log(0);
}

// The broker stops for 6 s: both members' signalling goes and comes back,
// their media links carry on meanwhile, and nobody leaves the call.
TEST_F(NetworkCallTest, ThroughASixSecondBrokerStopThePictureKeepsComingAndNobodyLeaves)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    broker_.Stop();
    EXPECT_EQ(PictureStoodStill(std::chrono::seconds(6)), "") << student_->History();
    bool restarted = false;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] { restarted = broker_.Start(); })) << lab_.Error();
    ASSERT_TRUE(restarted) << broker_.Error();
    for (HomeMember* member : {teacher_.get(), student_.get()})
        EXPECT_TRUE(WaitUntil([&] { return member->Said().contains(QStringLiteral("rejoined")); }, 30000))
            << member->Said().toStdString();
    EXPECT_EQ(PictureStoodStill(std::chrono::seconds(4)), "") << student_->History();
    EXPECT_TRUE(teacher_->WaitFor([](const Status& s) { return s.heard > 0; }, 5000));
    ExpectNobodyLeft();
}

// The teacher's link to the broker alone goes half-open for 30 s: the
// broker gives it up and tells the student it dropped, the teacher finds
// its link dead and tries again and again, and all the while the media
// comes both ways. Once the way is back the teacher says it is there again.
TEST_F(NetworkCallTest, ThroughAHalfOpenLinkToTheBrokerThePictureKeepsComingAndNobodyLeaves)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    ASSERT_TRUE(lab_.SetSilent(NetworkLab::kHomeA, broker_.TlsPort(), true)) << lab_.Error();
    EXPECT_EQ(PictureStoodStill(std::chrono::seconds(30)), "") << student_->History();
    EXPECT_TRUE(teacher_->Said().contains(QStringLiteral("connection-interrupted")))
        << teacher_->Said().toStdString();
    EXPECT_TRUE(teacher_->WaitFor([](const Status& s) { return s.heard > 0; }, 5000));
    ASSERT_TRUE(lab_.SetSilent(NetworkLab::kHomeA, broker_.TlsPort(), false)) << lab_.Error();
    EXPECT_TRUE(WaitUntil([&] { return teacher_->Said().contains(QStringLiteral("rejoined")); }, 30000))
        << teacher_->Said().toStdString();
    EXPECT_EQ(PictureStoodStill(std::chrono::seconds(4)), "") << student_->History();
    ExpectNobodyLeft();
}

// A teacher whose machine falls silent altogether, media and broker, is
// one the call cannot reach: the student sees it drop once the broker gives
// its link up.
TEST_F(NetworkCallTest, AMemberSilentOnMediaAndBrokerLeavesTheCall)
{
    ASSERT_TRUE(StartBackend(kSecret));
    ASSERT_TRUE(StartLesson());
    ASSERT_TRUE(lab_.SetSilent(NetworkLab::kHomeA, 0, true)) << lab_.Error();
    const QString dropped = QStringLiteral("user-offline %1 1").arg(Uid(kRoleTeacher));
    EXPECT_TRUE(WaitUntil([&] { return student_->Said().contains(dropped); }, 30000))
        << student_->Said().toStdString();
}

// A relay that refuses the credentials never blocks the direct path: with
// the firewall open the media goes straight between the routers, and each
// member still says the relay refused.
TEST_F(NetworkCallTest, WithTheRelayRefusingTheCredentialsTheMediaGoesDirectly)
{
    ASSERT_TRUE(lab_.SetDirectPath(true)) << lab_.Error();
    ASSERT_TRUE(StartBackend("another-secret"));
    ASSERT_TRUE(StartLesson());
    // Sound and pictures both ways: hundreds of packets a few seconds on.
    EXPECT_TRUE(WaitUntil([&] { return lab_.PacketsBetweenHomes() > 500; }, 20000))
        << lab_.PacketsBetweenHomes() << " packets between the homes";
    for (HomeMember* member : {teacher_.get(), student_.get()})
        EXPECT_TRUE(member->Said().contains(QStringLiteral("warning 1202"))) << member->Said().toStdString();
    EXPECT_EQ(AllocationsOf(Uid(kRoleTeacher)) + AllocationsOf(Uid(kRoleStudent)), 0);
}

// A broker whose certificate names another host than the one the members
// reach it by.
class BrokerOfAnotherNameTest : public NetworkCallTest {
protected:
    std::vector<std::string> CertificateNames() const override { return {"DNS:broker.example.org"}; }
};

// The call fails with 1106 instead of waiting for a broker that never
// comes, and nothing falls back to plain text.
TEST_F(BrokerOfAnotherNameTest, TheCallFailsWithTheBrokersCertificateRefused)
{
    ASSERT_TRUE(StartBackend(kSecret));
    auto member = StartMember(NetworkLab::kHomeA, kRoleTeacher, kRoleStudent, false);
    EXPECT_TRUE(WaitUntil([&] { return member->Said().contains(QStringLiteral("error 1106")); }, 30000))
        << member->Said().toStdString();
}

// The relay forwards only to public peers: a home's private address is
// refused, the other home's public one is not. Nothing is sent to either.
TEST_F(NetworkCallTest, TheRelayRefusesToForwardIntoAPrivateNetwork)
{
    const auto credentials = turnaccess::TurnCredentials::Issue(
        kSecret, "1001", QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(5));
    int private_peer = 0, public_peer = 0;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
        const TurnProbe probe(NetworkLab::kPublicAddress, kRelayPort);
        QUdpSocket socket;
        if (probe.Allocate(socket, credentials.username, credentials.password) != 0)
            return;
        private_peer = probe.Permit(socket, "10.2.0.2", credentials.username, credentials.password);
        public_peer = probe.Permit(socket, "203.0.113.2", credentials.username, credentials.password);
        probe.Release(socket, credentials.username, credentials.password);
    }));
    EXPECT_EQ(private_peer, 403) << relay_.Log();
    EXPECT_EQ(public_peer, 0) << relay_.Log();
}

}  // namespace
}  // namespace velqo::test
