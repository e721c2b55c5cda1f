// Which own strokes failed to go, from the engine's answers in send order;
// and the sender counting what it hands the engine.
#include "mirolan/classroom/wire/send_ledger.h"

#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"

#include <gtest/gtest.h>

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

TEST(SendLedger, TheSenderCountsWhatTheEngineTookAndSendsAStrokeAgainToItsPage)
{
    test::EnterLesson(100, kRoleTeacher);
    test::OpenWhiteBoard();
    test::OpenCourseware("cw-7", 3);
    ClassroomModel model;
    model.SetRole(kRoleTeacher);
    model.SetBoardSize(1000, 750);
    test::SentMessages engine;
    NotifyMsgManager notifier(&engine);
    notifier.SetModel(&model);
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

}  // namespace
}  // namespace velqo
