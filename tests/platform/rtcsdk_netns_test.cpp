// A call between two homes behind address-translating routers, made of
// network namespaces: the broker (over TLS) and a coturn relay sit on the
// public network, whose firewall keeps the homes from reaching each other
// directly. The teacher's colour bars reach the student's window and the
// student's tone reaches the teacher through the relay, and over a lossy,
// narrow uplink the picture keeps coming while the video's rate gives way,
// then comes back. MIROLAN_NETNS_LOGS names a folder for the members'
// engine logs.
#include "tests/support/mosquitto_broker.h"
#include "tests/support/network_lab.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace velqo::test {
namespace {

constexpr char kChannel[] = "comm-课堂/7";
constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;
constexpr char kSecret[] = "lab-relay-secret";
constexpr int kRelayPort = 3478;

// What a member's last status line said.
struct Status {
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
            last_ = status;
            ++lines_;
        }
    }

    QProcess process_;
    Status last_;
    long lines_ = 0;
    QString said_;
    QString history_;
};

bool IsCyan(const QColor& c)
{
    return c.isValid() && c.red() < 60 && c.green() > 150 && c.blue() > 150;
}

class NetworkCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unavailable = NetworkLab::Unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << "no network namespaces here (" << unavailable << ")";
        ASSERT_TRUE(lab_.Build()) << lab_.Error();
        ASSERT_TRUE(certificates_.Make({std::string("IP:") + NetworkLab::kPublicAddress}))
            << certificates_.Error();
        bool broker_started = false, provisioned = false, relay_started = false;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] {
            broker_.UseTls(certificates_.CertFile(), certificates_.KeyFile(), NetworkLab::kPublicAddress);
            broker_started = broker_.Start();
            provisioned = broker_started &&
                          broker_.ProvisionCall(kChannel, {{kTeacher, "ck-1001"}, {kStudent, "ck-1002"}});
            turnaccess::TurnSettings settings;
            settings.listen_address = NetworkLab::kPublicAddress;
            settings.port = kRelayPort;
            settings.secret = kSecret;
            relay_started = relay_.Start(settings);
        })) << lab_.Error();
        ASSERT_TRUE(broker_started && provisioned) << broker_.Error() << broker_.Log();
        ASSERT_TRUE(relay_started) << relay_.Error();
    }

    std::unique_ptr<HomeMember> StartMember(NetworkLab::Place home, unsigned uid, unsigned peer, bool video)
    {
        const auto credentials = turnaccess::TurnCredentials::Issue(
            kSecret, std::to_string(uid), QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(10));
        const QString turn = QStringLiteral("turn://") +
                             QUrl::toPercentEncoding(QString::fromStdString(credentials.username)) + ':' +
                             QUrl::toPercentEncoding(QString::fromStdString(credentials.password)) + '@' +
                             NetworkLab::kPublicAddress + ':' + QString::number(kRelayPort);
        QStringList arguments{QStringLiteral("--broker"),
                              QStringLiteral("%1:%2").arg(NetworkLab::kPublicAddress).arg(broker_.TlsPort()),
                              QStringLiteral("--ca"),
                              QString::fromStdString(certificates_.CaFile()),
                              QStringLiteral("--ice"),
                              turn,
                              QStringLiteral("--channel"),
                              QString::fromUtf8(kChannel),
                              QStringLiteral("--uid"),
                              QString::number(uid),
                              QStringLiteral("--key"),
                              QStringLiteral("ck-%1").arg(uid),
                              QStringLiteral("--peer"),
                              QString::number(peer)};
        if (video)
            arguments << QStringLiteral("--video");
        if (qEnvironmentVariableIsSet("MIROLAN_NETNS_LOGS"))
            arguments << QStringLiteral("--log")
                      << QStringLiteral("%1/member-%2.log")
                             .arg(qEnvironmentVariable("MIROLAN_NETNS_LOGS"))
                             .arg(uid);
        auto member = std::make_unique<HomeMember>();
        EXPECT_TRUE(member->Start(lab_.Prefix(home), arguments));
        return member;
    }

    // The teacher in home A sends the colour bars, the student in home B
    // its tone; true once the picture shows and the tone is heard.
    bool StartLesson()
    {
        teacher_ = StartMember(NetworkLab::kHomeA, kTeacher, kStudent, true);
        student_ = StartMember(NetworkLab::kHomeB, kStudent, kTeacher, false);
        const bool shown =
            student_->WaitFor([](const Status& s) { return s.frames > 0 && IsCyan(s.pixel); }, 40000);
        EXPECT_TRUE(shown) << "student: " << student_->Said().toStdString() << " pixel "
                           << student_->Last().pixel.name().toStdString() << "\nrelay: " << relay_.Log();
        const bool heard = teacher_->WaitFor([](const Status& s) { return s.heard > 0; }, 20000);
        EXPECT_TRUE(heard) << "teacher: " << teacher_->Said().toStdString();
        return shown && heard;
    }

    NetworkLab lab_;
    TlsCertificates certificates_;
    MosquittoBroker broker_;
    TurnRelay relay_;
    std::unique_ptr<HomeMember> teacher_;
    std::unique_ptr<HomeMember> student_;
};

TEST_F(NetworkCallTest, PictureAndToneCrossTwoAddressTranslationsThroughTheRelay)
{
    ASSERT_TRUE(StartLesson());
    // The direct paths were tried, and the firewall took them.
    EXPECT_GT(lab_.DroppedBetweenHomes(), 0);
}

TEST_F(NetworkCallTest, OverALossyNarrowUplinkThePictureKeepsComingAndTheRateGivesWayThenReturns)
{
    ASSERT_TRUE(StartLesson());
    const int clean = teacher_->Last().target;
    ASSERT_GT(clean, 0);
    ASSERT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 1000, 0.10)) << lab_.Error();
    const long frames_before = student_->Last().frames;
    // The loss is a sample of each report's packets and lies close above
    // the line where the rate gives way, so some reports fall below it: on
    // a busy machine six steps down took more than 30 s.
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

}  // namespace
}  // namespace velqo::test
