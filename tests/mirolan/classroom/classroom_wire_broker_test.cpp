// The classroom protocol over the real signalling engine and a private
// broker: a long Chinese chat line leaves the teacher in pieces and is
// shown whole, once, by the student's receiving side.
#include "mediacall/agora_chat_engine.h"
#include "mirolan/classroom/notify_msg_manager.h"
#include "mirolan/classroom/prase_msg_manager.h"
#include "tests/mediacall/chat_recorder.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <cstdlib>

namespace velqo {
namespace {

// Provides a broker with accounts for teacher and student; the test builds its own engines, since
// it needs two of them in one process.
class ClassroomWireBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(test::kLessonChannel, {{"100", "sk-100"}, {"200", "sk-200"}}))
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
    // Splits at the first three bars and keeps the rest whole, so a message may contain bars
    // itself: "channel c|100|100|a|b" gives "c", "100", "100" and "a|b". The line must hold at
    // least three bars.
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
    // Not connected to an engine; the receive lambda below feeds it from the student's recorder.
    PraseMsgManager parser;
    parser.SetModel(&model);
    QSignalSpy chat(&parser, &PraseMsgManager::SigChatMessage);

    // Declared before the engines that report to them, so they are destroyed after them.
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
    // Both sides must be in the channel before the chat line is sent, or the student could miss
    // its first pieces.
    ASSERT_TRUE(student_events.WaitForCount("joined 0", 1));

    QString line;
    // The limit counts UTF-8 bytes, not characters. The sentence has 16 characters of 3 bytes, 48
    // in all, so the loop stops after 427 rounds with 20496 bytes.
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
    // Shows that the line really travelled in several pieces, so that reassembly was put to the
    // test.
    EXPECT_GE(handled, 5u);
    ASSERT_EQ(chat.count(), 1);
    EXPECT_EQ(chat[0][0].toString(), "100");
    QJsonObject payload;
    ASSERT_TRUE(ParsePayloadObject(chat[0][1].toString().toStdString(), &payload));
    EXPECT_EQ(payload.value("msg").toString(), line);
    // Nothing half-assembled may stay behind once the line has been shown.
    EXPECT_EQ(parser.Reassembler().PendingMessages(), 0u);

    teacher.Logout();
    student.Logout();
    // Lets both logouts be reported before the engines and recorders go out of scope.
    teacher_events.WaitForCount("logout", 1);
    student_events.WaitForCount("logout", 1);
}

}  // namespace
}  // namespace velqo
