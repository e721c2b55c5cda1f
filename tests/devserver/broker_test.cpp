// devserver provisioning the broker when a member enters a lesson: the keys
// of the enter-course answer let exactly that member into the lesson's
// signalling channel.
#include "tests/devserver/devserver_calls.h"

#include "libbedrock/api/course_room_records.h"
#include "libcomms/struct_json_writer.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/rtcsdk/call_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/wait_until.h"
#include "tools/brokeraccess/broker_files.h"
#include "tools/devserver/api_reply.h"
#include "tools/devserver/endpoint_table.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// What a member takes from an enter-course reply: channel and key for signalling, comm_channel and
// channel_key for the call. The two pairs are not interchangeable.
struct Entered {
    bool ok = false;
    int32_t code = 0;
    std::string channel;
    std::string key;
    std::string comm_channel;
    std::string channel_key;
};

Entered Enter(const DevServerProcess& server, int role)
{
    const auto reply = EnterAt(server, role);
    // Filled by position, so this order must follow the fields of Entered; two swapped strings
    // would still compile.
    return {!reply.hasError,
            reply.code,
            reply.data.signallingChannelId,
            reply.data.signalingKey,
            reply.data.commChannelId,
            reply.data.channelKey};
}

struct Signal {
    // Declared before sdk and so destroyed after it: the instance holds a pointer to this recorder
    // as its callback.
    SignalRecorder events;
    std::unique_ptr<sigsdk::SignalInstance> sdk;
};

// Logs in with the uid in decimal as the account and waits for the outcome, whichever it is: the
// prefix "login" matches "login-failed" as well. Callers therefore count the kind they expect. The
// Signal lives on the heap, so the callback pointer stays valid when it is returned.
std::unique_ptr<Signal> LogInToSignalling(const MosquittoBroker& broker, uint32_t uid, const std::string& key)
{
    auto signal = std::make_unique<Signal>();
    sigsdk::SignalOptions options;
    options.port = broker.Port();
    signal->sdk = std::make_unique<sigsdk::SignalInstance>("app", options);
    signal->sdk->SetCallback(&signal->events);
    const std::string account = std::to_string(uid);
    signal->sdk->Login("app", 3, account.data(), account.size(), key.data(), key.size(), uid, "", 0,
                       std::chrono::seconds(5), 3);
    EXPECT_TRUE(signal->events.WaitFor([](const SignalEvent& e) { return e.kind.rfind("login", 0) == 0; }));
    return signal;
}

// Follows the keys from devserver's reply to the broker: two members who entered talk to each
// other, then two logins with a key that does not belong to them fail.
TEST(DevServerBroker, EnteringALessonAdmitsTheMemberToItsSignallingChannel)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Error();
    DevServerProcess server;
    ASSERT_TRUE(
        server.Start({QStringLiteral("--broker"), QString::fromStdString(broker.Address()),
                      QStringLiteral("--broker-admin-file"), QString::fromStdString(broker.AdminFile())}))
        << server.Log().toStdString();
    const Entered teacher = Enter(server, kRoleTeacher);
    const Entered student = Enter(server, kRoleStudent);
    ASSERT_TRUE(teacher.ok);
    ASSERT_TRUE(student.ok);

    auto t = LogInToSignalling(broker, Seeded(kRoleTeacher).agora_uid, teacher.key);
    auto s = LogInToSignalling(broker, Seeded(kRoleStudent).agora_uid, student.key);
    ASSERT_EQ(t->events.Count("login"), 1u);
    ASSERT_EQ(s->events.Count("login"), 1u);
    // Both join the channel named in the teacher's reply, so the student's admission must be for
    // the same one. Each waits for the user list before anything is sent, as a message reaches
    // only those already subscribed.
    for (Signal* member : {t.get(), s.get()}) {
        member->sdk->ChannelJoin(teacher.channel.data(), teacher.channel.size());
        ASSERT_TRUE(member->events.WaitFor("user-list"));
    }
    // Text outside ASCII, sent with its length in bytes, must arrive unchanged.
    const std::string text = u8"同学们好";
    t->sdk->MessageChannelSend(teacher.channel.data(), teacher.channel.size(), text.data(), text.size(),
                               "ChannelMsg", 10);
    ASSERT_TRUE(s->events.WaitFor("channel"));
    EXPECT_EQ(s->events.Events("channel")[0].text, text);
    EXPECT_EQ(s->events.Events("channel")[0].uid, Seeded(kRoleTeacher).agora_uid);

    // Someone who has not entered the lesson is not let in, nor is a key
    // that was not handed out.
    auto monitor = LogInToSignalling(broker, Seeded(kRoleClassMonitor).agora_uid, teacher.key);
    // The class monitor never called Enter, so even a key that is valid for the teacher opens
    // nothing under its uid.
    EXPECT_EQ(monitor->events.Count("login-failed"), 1u);
    // The student does have an account by now, but only its own key fits it.
    auto forged = LogInToSignalling(broker, Seeded(kRoleStudent).agora_uid, teacher.key);
    EXPECT_EQ(forged->events.Count("login-failed"), 1u);
}

// One enter-course reply serves two separate broker users with the same uid: the plain uid with
// the signalling key, and the call user with the channel key.
TEST(DevServerBroker, EnteringALessonAdmitsTheMembersCallConnectionWithTheChannelKey)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Error();
    DevServerProcess server;
    ASSERT_TRUE(
        server.Start({QStringLiteral("--broker"), QString::fromStdString(broker.Address()),
                      QStringLiteral("--broker-admin-file"), QString::fromStdString(broker.AdminFile())}))
        << server.Log().toStdString();
    const Entered teacher = Enter(server, kRoleTeacher);
    ASSERT_TRUE(teacher.ok);
    const uint32_t uid = Seeded(kRoleTeacher).agora_uid;
    namespace call = rtcsdk::call_topics;

    // The signalling account stays as it was, beside the call's own user.
    auto signalling = LogInToSignalling(broker, uid, teacher.key);
    ASSERT_EQ(signalling->events.Count("login"), 1u);
    RawMqttClient member(broker.Port(), call::CallUser(teacher.comm_channel, uid), teacher.channel_key);
    ASSERT_EQ(member.Connect(), 0);
    EXPECT_EQ(member.Subscribe(call::MemberFilter(teacher.comm_channel)), std::vector<int>{1});
    EXPECT_PRED1(Taken, member.Publish(call::Member(teacher.comm_channel, uid), "{}", true));
    // The neighbouring uid stands for any other member: the call user may write only under its
    // own.
    EXPECT_EQ(member.Publish(call::Member(teacher.comm_channel, uid + 1), "{}"), 135);
    // Signalling was connected before the call user came and must not have lost its connection
    // through it.
    EXPECT_EQ(signalling->events.Count("reconnecting"), 0u);

    // Neither key opens the other door.
    RawMqttClient wrong_key(broker.Port(), call::CallUser(teacher.comm_channel, uid), teacher.key);
    EXPECT_EQ(wrong_key.Connect(), 135);
    RawMqttClient account(broker.Port(), std::to_string(uid), teacher.channel_key);
    EXPECT_EQ(account.Connect(), 135);
}

// While the broker is down, entering must fail with its own code rather than hand out keys the
// broker does not know.
TEST(DevServerBroker, NoAdmissionWhileTheBrokerIsAway)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Error();
    DevServerProcess server;
    ASSERT_TRUE(
        server.Start({QStringLiteral("--broker"), QString::fromStdString(broker.Address()),
                      QStringLiteral("--broker-admin-file"), QString::fromStdString(broker.AdminFile())}))
        << server.Log().toStdString();
    // Entering once beforehand shows that the set-up works, so the refusal below can only come
    // from the stopped broker.
    ASSERT_TRUE(Enter(server, kRoleTeacher).ok);
    broker.Stop();
    EXPECT_EQ(Enter(server, kRoleTeacher).code, api_code::kBrokerRefused);
    // Back again: the next admission reconnects.
    ASSERT_TRUE(broker.Start()) << broker.Error();
    // devserver got the broker's address once, at its start, so this also needs the restarted
    // broker to listen where it did before.
    EXPECT_TRUE(Enter(server, kRoleStudent).ok);
}

// devserver must not start with a broker it cannot administer: first the administrator file is not
// named at all, then it is named but does not exist.
TEST(DevServerBroker, TheBrokerOptionsGoTogether)
{
    DevServerProcess server;
    EXPECT_FALSE(server.Start({QStringLiteral("--broker"), QStringLiteral("127.0.0.1:1883")}, 5000));
    DevServerProcess other;
    EXPECT_FALSE(other.Start({QStringLiteral("--broker"), QStringLiteral("127.0.0.1:1883"),
                              QStringLiteral("--broker-admin-file"), QStringLiteral("/nonexistent/admin")},
                             5000));
}

// run.sh starts its private broker from these files; the broker takes the
// administrator devserver is then given and no one else.
TEST(DevServerBroker, WritesAPrivateBrokersFilesForRunSh)
{
    // As run.sh does: below /tmp, where a broker started as root (and so
    // running as the mosquitto user) can reach its files.
    QTemporaryDir temporary(QStringLiteral("/tmp/mirolan-written-broker-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path();
    // The files depend on the broker's address, so --write-broker alone must end with an error
    // code.
    EXPECT_NE(QProcess::execute(DevServerProcess::Program(), {QStringLiteral("--write-broker"), folder}), 0)
        << "a broker folder without --broker";
    int port = 0;
    {
        // Port 0 lets the system choose a free port. The block closes the listener again before
        // the broker needs that port.
        QTcpServer free_port;
        ASSERT_TRUE(free_port.listen(QHostAddress::LocalHost, 0));
        port = free_port.serverPort();
    }
    ASSERT_EQ(QProcess::execute(DevServerProcess::Program(),
                                {QStringLiteral("--write-broker"), folder, QStringLiteral("--broker"),
                                 QStringLiteral("127.0.0.1:%1").arg(port)}),
              0);
    // Built on the same folder, this gives the paths where devserver has just written its files.
    brokeraccess::BrokerFiles files(folder.toStdString());
    std::string user, password;
    ASSERT_TRUE(brokeraccess::BrokerFiles::ReadAdmin(files.AdminPath(), &user, &password));
    // Declared after the temporary folder and so destroyed before it: if an assertion returns
    // early, QProcess kills the broker before its files are removed.
    QProcess broker;
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {"-c", QString::fromStdString(files.ConfigPath())});
    ASSERT_TRUE(broker.waitForStarted());
    // waitForStarted tells only that the process runs, not that it listens yet, so a fresh socket
    // probes the port until one connects.
    ASSERT_TRUE(WaitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return probe.waitForConnected(100);
    }));
    // The password read from the file is accepted, and the same one with a letter added is not, so
    // the broker really checks it.
    EXPECT_EQ(RawMqttClient(port, user, password).Connect(), 0);
    EXPECT_NE(RawMqttClient(port, user, password + "x").Connect(), 0);
    broker.terminate();
    broker.waitForFinished(5000);
}

}  // namespace
}  // namespace velqo::test
