// The classroom protocol over the real signalling engine and a private
// broker with the configuration the tools write: a long Chinese chat line
// leaves the teacher in pieces and is shown whole, once, by the student's
// receiving side; a hostile member changes nothing it may not.
#include "mediacall/agora_chat_engine.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mediacall/chat_recorder.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/resident_memory.h"
#include "tests/support/wait_until.h"
#include "tests/support/wire_mqtt_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>

#include <cstdlib>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define CLASSROOM_WIRE_TEST_ASAN 1
#endif
#endif

namespace velqo {
namespace {

namespace topics = sigsdk::topics;

// What the process holds: its resident memory, or in the sanitizer build its
// live heap, since the sanitizer keeps freed blocks resident (its quarantine,
// up to 256 MB) and the figure would then follow what ran before the test.
int64_t HeldBytes()
{
#ifdef CLASSROOM_WIRE_TEST_ASAN
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return test::ResidentBytes(QCoreApplication::applicationPid());
#endif
}

class ClassroomWireBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(test::kLessonChannel,
                                       {{"100", "sk-100"}, {"200", "sk-200"}, {"300", "sk-300"}}))
            << broker_->Error();
        ::setenv("MIROLAN_RTC_BROKER", broker_->Address().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("MIROLAN_RTC_BROKER");
        delete broker_;
        broker_ = nullptr;
    }

    static test::MosquittoBroker* broker_;
};

test::MosquittoBroker* ClassroomWireBrokerTest::broker_ = nullptr;

// "channel <channel>|<account>|<uid>|<message>" back into its parts.
QStringList ChannelLine(const std::string& line)
{
    const QString text = QString::fromStdString(line.substr(std::string("channel ").size()));
    QStringList parts;
    int from = 0;
    for (int i = 0; i < 3; ++i) {
        const int bar = text.indexOf(QLatin1Char('|'), from);
        parts << text.mid(from, bar - from);
        from = bar + 1;
    }
    parts << text.mid(from);
    return parts;
}

TEST_F(ClassroomWireBrokerTest, ALongChineseChatLineIsShownWholeOnce)
{
    test::EnterLesson(200, kRoleStudent);
    ClassroomModel model;
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    model.SetClassroomInfo(info);
    test::FillRoster(model);
    model.SetRole(kRoleStudent);
    PraseMsgManager parser;
    parser.SetModel(&model);
    QSignalSpy chat(&parser, &PraseMsgManager::SigChatMessage);

    test::ChatRecorder teacher_events, student_events;
    AgoraChatEngine teacher(&teacher_events);
    AgoraChatEngine student(&student_events);
    ASSERT_TRUE(teacher.Login("sk-100", 100, 0));
    ASSERT_TRUE(student.Login("sk-200", 200, 0));
    ASSERT_TRUE(teacher_events.WaitForCount("login 0", 1));
    ASSERT_TRUE(student_events.WaitForCount("login 0", 1));
    ASSERT_TRUE(teacher.JoinChat(test::kLessonChannel));
    ASSERT_TRUE(student.JoinChat(test::kLessonChannel));
    ASSERT_TRUE(teacher_events.WaitForCount("joined 0", 1));
    ASSERT_TRUE(student_events.WaitForCount("joined 0", 1));

    QString line;
    while (line.toUtf8().size() < 20 * 1024)
        line += QStringLiteral("同学们好，今天我们复习第三单元。");
    NotifyMsgManager notifier(&teacher);
    notifier.SendChat(line);
    // Hands what arrives to the receiving side, in arrival order, until the
    // line is shown.
    size_t handled = 0;
    const auto receive = [&] {
        const auto lines = student_events.Lines("channel ");
        for (; handled < lines.size(); ++handled) {
            const QStringList parts = ChannelLine(lines[handled]);
            parser.PraseMessage(parts[0], parts[1], parts[2].toUInt(), parts[3]);
        }
        return chat.count() > 0;
    };
    ASSERT_TRUE(test::WaitUntil(receive, 10000));
    EXPECT_GE(handled, 5u);
    ASSERT_EQ(chat.count(), 1);
    EXPECT_EQ(chat[0][0].toString(), "100");
    QJsonObject payload;
    ASSERT_TRUE(ParsePayloadObject(chat[0][1].toString().toStdString(), &payload));
    EXPECT_EQ(payload.value("msg").toString(), line);
    EXPECT_EQ(parser.Reassembler().PendingMessages(), 0u);

    teacher.Logout();
    student.Logout();
    teacher_events.WaitForCount("logout", 1);
    student_events.WaitForCount("logout", 1);
}

constexpr int64_t kCapBytes = 64 * 1024;

std::string Envelope(const std::string& code, const QJsonObject& payload)
{
    return WriteEnvelope({code, PayloadText(payload), ""});
}

// The channel lines of a recorder handed to a parser, in arrival order.
class Pump {
public:
    Pump(test::ChatRecorder* events, PraseMsgManager* parser) : events_(events), parser_(parser) {}
    void Run()
    {
        const auto lines = events_->Lines("channel ");
        for (; handled_ < lines.size(); ++handled_) {
            const QString text =
                QString::fromStdString(lines[handled_].substr(std::string("channel ").size()));
            const int a = text.indexOf('|'), b = text.indexOf('|', a + 1), c = text.indexOf('|', b + 1);
            parser_->PraseMessage(text.left(a), text.mid(a + 1, b - a - 1),
                                  text.mid(b + 1, c - b - 1).toUInt(), text.mid(c + 1));
        }
    }

private:
    test::ChatRecorder* events_;
    PraseMsgManager* parser_;
    size_t handled_ = 0;
};

// Logs in and joins the lesson's channel.
bool Enter(AgoraChatEngine& engine, test::ChatRecorder& events, const std::string& key, unsigned uid)
{
    return engine.Login(key, uid, 0) && events.WaitForCount("login 0", 1) &&
           engine.JoinChat(test::kLessonChannel) && events.WaitForCount("joined 0", 1);
}

// A hostile member: a second connection under the student's own account.
// What it sends is refused by the broker's caps or by the teacher's rule
// table, the teacher's memory stays flat, nothing over the cap is recorded,
// and the lesson goes on.
TEST_F(ClassroomWireBrokerTest, AHostileMembersFloodsAndControlsAreRefusedAndTheLessonGoesOn)
{
    const std::string course = "course-hostile-67";
    test::EnterLesson(100, kRoleTeacher, course);
    ClassroomModel model;
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    model.SetClassroomInfo(info);
    test::FillRoster(model);
    model.SetRole(kRoleTeacher);
    model.SetLessonSeconds(3600);
    model.SetRemainingSeconds(1800);
    model.SetSpeaker(100, true);
    model.SetAutoDelayAllowed(true);
    test::OpenWhiteBoard();
    auto parser = std::make_unique<PraseMsgManager>();
    parser->SetModel(&model);
    QSignalSpy chats(parser.get(), &PraseMsgManager::SigChatMessage);
    int acted = 0;
    for (auto signal : {&PraseMsgManager::SigClearAllDraw, &PraseMsgManager::SigOtherDraw})
        QObject::connect(parser.get(), signal, [&acted] { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigDrawAuth, [&acted](bool) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigRequestBeSpeaker, [&acted](QString) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigFilterHook, [&acted](uint, bool) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigMasterChanged, [&acted](uint) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigCurrentMaster, [&acted](uint) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigRequestSpeakerRet,
                     [&acted](bool, QString) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigGetSystemInfo, [&acted](QString) { ++acted; });
    QObject::connect(parser.get(), &PraseMsgManager::SigGetDeviceInfo, [&acted](QString) { ++acted; });

    test::ChatRecorder teacher_events;
    AgoraChatEngine teacher(&teacher_events);
    ASSERT_TRUE(Enter(teacher, teacher_events, "sk-100", 100));
    Pump pump(&teacher_events, parser.get());
    // The teacher speaks: the recording is on.
    NotifyMsgManager notifier(&teacher);
    notifier.SetModel(&model);
    notifier.SendMasterChange(100);
    ASSERT_TRUE(teacher_events.WaitForCount("channel ", 1));
    pump.Run();
    ASSERT_EQ(parser->Recorder().RecordingRole(), kRoleTeacher);
    const int64_t start_rss = HeldBytes();

    const std::string topic = topics::ChannelMessage(test::kLessonChannel, "200");
    // Sizes no client of ours sends, offered by a client that ignores the
    // broker's announced maximum.
    for (size_t size : {size_t{200} << 20, size_t{16} << 20, size_t{65} * 1024}) {
        test::WireMqttClient raw(broker_->Port(), "200", "sk-200");
        ASSERT_EQ(raw.Connect().reason, 0);
        raw.Publish(topic, size);
    }
    test::RawMqttClient hostile(broker_->Port(), "200", "sk-200");
    ASSERT_EQ(hostile.Connect(), 0);
    // A retained chat line and a retained control code.
    const QJsonObject chat{{"msg", "留下的话"}, {"role", 0}, {"time", 1700000000}};
    ASSERT_PRED1(test::Taken, hostile.Publish(topic, Envelope(CODE_IM, chat), true));
    ASSERT_PRED1(test::Taken,
                 hostile.Publish(topic, Envelope(CODE_DELAY_COURSE, {{"delayTime", 240}}), true));
    // Every control code.
    const std::vector<std::pair<std::string, std::string>> controls = {
        {CODE_CLEAR_DRAW, PayloadText({{"time", 1}})},
        {CODE_GRANT_DRAW, ""},
        {CODE_REVOKE_DRAW, ""},
        {CODE_SPEAKER_REQUEST, "200"},
        {CODE_SPEAKER_ACCEPT, "200"},
        {CODE_SPEAKER_REFUSE, "200"},
        {CODE_SPEAKER_CHANGED, PayloadText({{"uid", "200"}})},
        {CODE_RECORD_TIME, PayloadText({{"duration", 60000}})},
        {CODE_CURRENT_SPEAKER, PayloadText({{"uid", "200"}})},
        {CODE_LOCK_SCREEN, PayloadText({{"filterhook", true}})},
        {CODE_AUTO_DELAY, PayloadText({{"delayFlag", false}})},
        {CODE_GET_SYSTEM_INFO, "{\"userid\":\"100\"}"},
        {CODE_GET_DEVICE_INFO, "{\"userid\":\"100\"}"},
        {CODE_DEVICE_INFO, PayloadText({{"userid", "100"}})},
    };
    for (const auto& [code, payload] : controls)
        ASSERT_PRED1(test::Taken, hostile.Publish(topic, WriteEnvelope({code, payload, ""}))) << code;
    // A thousand extensions: within the broker's burst for one account, so
    // all reach the teacher (what goes past the burst is the sender's loss,
    // the broker guard's tests show).
    constexpr int kExtensions = 1000;
    const std::string extend = Envelope(CODE_DELAY_COURSE, {{"delayTime", 240}});
    for (int i = 0; i < kExtensions; ++i)
        ASSERT_PRED1(test::Taken, hostile.Publish(topic, extend)) << i;

    // The real student's line comes behind all of it.
    test::ChatRecorder student_events;
    AgoraChatEngine student(&student_events);
    ASSERT_TRUE(Enter(student, student_events, "sk-200", 200));
    const size_t expected = 1 + 2 + controls.size() + kExtensions + 1;
    NotifyMsgManager student_side(&student);
    student_side.SendChat(QStringLiteral("老师好"));
    // The bound is for the sanitizer build on a loaded machine.
    ASSERT_TRUE(teacher_events.WaitForCount("channel ", expected, 240000));
    pump.Run();

    // The two chat lines: the retained one as it came live, and the real
    // one, both labelled by the student's roster role.
    ASSERT_EQ(chats.count(), 2);
    for (const auto& line : chats) {
        EXPECT_EQ(line[0].toString(), "200");
        QJsonObject payload;
        ASSERT_TRUE(ParsePayloadObject(line[1].toString().toStdString(), &payload));
        EXPECT_EQ(payload.value("role").toInt(), kRoleStudent);
    }
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(model.GetLessonSeconds(), 3600);
    EXPECT_EQ(model.GetRemainingSeconds(), 1800);
    EXPECT_TRUE(model.IsAutoDelayAllowed());
    EXPECT_FALSE(model.IsDrawAuthorized());
    EXPECT_EQ(model.GetSpeakerUid(), 100u);
    const int64_t end_rss = HeldBytes();
    EXPECT_LT(end_rss - start_rss, 50ll << 20) << start_rss << " -> " << end_rss;

    // A member entering later is not handed the retained replays. It is an
    // account of its own: the broker holds one session an account.
    test::ChatRecorder late_events;
    AgoraChatEngine late(&late_events);
    ASSERT_TRUE(Enter(late, late_events, "sk-300", 300));
    notifier.SendChat(QStringLiteral("still here"));
    ASSERT_TRUE(late_events.WaitForCount("channel ", 1));
    EXPECT_FALSE(late_events.WaitForCount("channel ", 2, 300));

    for (AgoraChatEngine* engine : {&teacher, &student, &late})
        engine->Logout();
    parser.reset();
    for (const BoardMessage& row : test::RecordedRows(course))
        EXPECT_LE(static_cast<int64_t>(row.data.size()), kCapBytes) << row.msg_type;
    // Clean the retained replays off the channel for other tests.
    hostile.Publish(topic, "", true);
}

}  // namespace
}  // namespace velqo
