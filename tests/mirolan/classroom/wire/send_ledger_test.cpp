// Which own strokes failed to go, from the engine's answers in send order;
// and the sender counting what it hands the engine.
#include "mirolan/classroom/wire/send_ledger.h"

#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace velqo {
namespace {

std::shared_ptr<PaintStroke> Stroke(int x)
{
    auto stroke = std::make_shared<PaintStroke>();
    stroke->context.draw_mode = CODE_DRAW;
    stroke->points = {QPoint(x, 1), QPoint(x + 5, 9)};
    stroke->point_times = {1, 2};
    return stroke;
}

TEST(SendLedger, TheFailedSendsOfStrokesAreKeptOnceInOrder)
{
    SendLedger ledger;
    const auto first = Stroke(1);
    const auto second = Stroke(2);
    const auto third = Stroke(3);
    ledger.Sent({first, QStringLiteral("whiteboard"), 0});
    ledger.Sent({});  // a board state
    ledger.Sent({second, QStringLiteral("cw-1"), 2});
    ledger.Sent({second, QStringLiteral("cw-1"), 2});  // its second piece
    ledger.Sent({third, QStringLiteral("whiteboard"), 1});
    ledger.Answered(true);   // first went
    ledger.Answered(false);  // the board state failed: no stroke of it
    EXPECT_FALSE(ledger.HasFailed());
    ledger.Answered(false);
    ledger.Answered(false);  // both pieces of second failed
    ledger.Answered(false);
    ledger.Answered(false);  // an answer for nothing waiting changes nothing
    const auto failed = ledger.TakeFailed();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].stroke, second);
    EXPECT_EQ(failed[0].course_id, QStringLiteral("cw-1"));
    EXPECT_EQ(failed[0].page, 2);
    EXPECT_EQ(failed[1].stroke, third);
    EXPECT_FALSE(ledger.HasFailed());
    EXPECT_EQ(ledger.Waiting(), 0u);
}

// A teacher's sender in a lesson on its whiteboard, into an engine that
// keeps what it is handed.
struct TeacherSender {
    ClassroomModel model;
    test::SentMessages engine;
    NotifyMsgManager notifier{&engine};

    TeacherSender()
    {
        test::EnterLesson(100, kRoleTeacher);
        test::OpenWhiteBoard();
        model.SetRole(kRoleTeacher);
        model.SetBoardSize(1000, 750);
        notifier.SetModel(&model);
    }
};

TEST(SendLedger, TheSenderCountsWhatTheEngineTookAndSendsAStrokeAgainToItsPage)
{
    TeacherSender sender;
    test::OpenCourseware("cw-7", 3);
    test::SentMessages& engine = sender.engine;
    NotifyMsgManager& notifier = sender.notifier;
    const auto stroke = Stroke(40);
    notifier.SendStroke(stroke);
    notifier.SendClear();
    notifier.OnSendAnswered(false);
    notifier.OnSendAnswered(true);
    const auto failed = notifier.TakeFailedStrokes();
    ASSERT_EQ(failed.size(), 1u);
    ASSERT_EQ(failed[0].course_id, QStringLiteral("cw-7")) << "the page it was drawn on";
    // Sent again after the board moved on: it names its own page.
    CoursewaresManager::GetInstance()->SetCurrentById("whiteboard");
    notifier.SendStrokeOf(failed[0].stroke, failed[0].course_id, failed[0].page);
    ClassroomMessage message;
    ASSERT_TRUE(ReadEnvelope(engine.Texts().back(), &message));
    QJsonObject object;
    ASSERT_TRUE(ParsePayloadObject(message.methodparam, &object));
    EXPECT_EQ(message.methodtype, CODE_DRAW);
    EXPECT_EQ(object.value("courseId").toString(), QStringLiteral("cw-7"));
    EXPECT_EQ(object.value("page").toInt(), 0);
}

// What changes what a member sees goes again as it was when its send
// failed; a chat line's answer is told with its line number, so the page
// can mark it and take the mark away once it has gone.
TEST(SendLedger, FailedTextsGoAgainAsTheyWereAndTheirChatLinesAreTold)
{
    TeacherSender sender;
    test::SentMessages& engine = sender.engine;
    NotifyMsgManager& notifier = sender.notifier;
    QSignalSpy answered(&notifier, &NotifyMsgManager::SigChatLineAnswered);

    notifier.SendChatLine(QStringLiteral("你好"), 4);
    notifier.SendDrawAuth(true);
    notifier.SendBoardState();
    notifier.SendClear();
    notifier.SendChat(QStringLiteral("a line of no page"));
    ASSERT_EQ(engine.Texts().size(), 5u);
    const std::vector<std::string> sent = engine.Texts();
    notifier.OnSendAnswered(false);  // the chat line
    notifier.OnSendAnswered(true);   // the grant
    notifier.OnSendAnswered(false);  // the board state: its next one says it all
    notifier.OnSendAnswered(false);  // the clear
    notifier.OnSendAnswered(true);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0).toInt(), 4);
    EXPECT_FALSE(answered.at(0).at(1).toBool());

    const std::vector<SendLedger::Text> failed = notifier.TakeFailedTexts();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].code, CODE_IM);
    EXPECT_EQ(failed[0].text, sent[0]);
    EXPECT_EQ(failed[0].chat_line, 4);
    EXPECT_EQ(failed[1].code, CODE_CLEAR_DRAW);
    EXPECT_EQ(failed[1].text, sent[3]);
    EXPECT_TRUE(notifier.TakeFailedTexts().empty()) << "taken once";

    notifier.SendAgain(failed[0]);
    EXPECT_EQ(engine.Texts().back(), sent[0]) << "byte for byte, so the engine knows it again";
    notifier.OnSendAnswered(true);
    ASSERT_EQ(answered.count(), 2);
    EXPECT_EQ(answered.at(1).at(0).toInt(), 4);
    EXPECT_TRUE(answered.at(1).at(1).toBool());
}

TEST(SendLedger, WhichCodesGoAgainAndWhichABoardHandedOverCarries)
{
    struct Case {
        std::string code;
        bool again;
        bool board;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {CODE_IM,          true,  false},
        {CODE_GRANT_DRAW,  true,  false},
        {CODE_REVOKE_DRAW, true,  false},
        {CODE_PAGE_TURN,   true,  true},
        {CODE_OPEN_DOC,    true,  true},
        {CODE_CLEAR_DRAW,  true,  true},
        {CODE_32,          true,  true},
        {CODE_33,          true,  true},
        {CODE_BOARD_SYNC,  false, false},
        {CODE_CURRENT_SPEAKER, false, false},
        {CODE_LOCK_SCREEN, false, false},
        {CODE_DRAW,        false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(NotifyMsgManager::SentAgainWhenFailed(c.code), c.again) << c.code;
        EXPECT_EQ(NotifyMsgManager::CarriedByTheBoard(c.code), c.board) << c.code;
    }
}

}  // namespace
}  // namespace velqo
