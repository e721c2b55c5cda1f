// The sending side: exact envelopes of the builders, whole or in pieces.
#include "mirolan/classroom/protocol/notify_msg_manager.h"

#include "mirolan/classroom/wire/message_pieces.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace velqo {
namespace {

using test::SentMessages;

// Fixture for a teacher with uid 100 on a 1000 by 750 board. Calls on notifier_ end up in engine_,
// which records the channel texts and the peer-to-peer texts instead of sending them. The clock
// stands at 61000 and the lesson started at 1000, so payloads that carry the lesson time say
// 60000.
class NotifyMsgManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lesson is entered first because the classroom info given to the model is read back
        // from UserManager straight afterwards.
        test::EnterLesson(100, kRoleTeacher);
        ClassRoomModuleInfo info;
        UserManager::GetInstance()->GetClassRoomModuleInfo(info);
        model_.SetClassroomInfo(info);
        test::FillRoster(model_);
        model_.SetRole(kRoleTeacher);
        // The model reads now_ through the fixture at each call, so a test could move the time by
        // assigning now_.
        model_.SetClock([this] { return now_; });
        model_.SetStartMs(1000);
        model_.SetBoardSize(1000, 750);
        test::OpenWhiteBoard();
        notifier_.SetModel(&model_);
    }

    // The payload of the only message sent, after checking its envelope.
    QJsonObject OnlyPayload(const std::string& code)
    {
        // These are EXPECT checks because ASSERT needs a function returning void. The empty case
        // therefore returns early, before the first message is indexed. A test that calls this
        // twice has to clear channel_messages in between, or the count of one fails.
        EXPECT_EQ(engine_.channel_messages.size(), 1u);
        if (engine_.channel_messages.empty())
            return {};
        EXPECT_EQ(engine_.channel_messages[0].first, test::kLessonChannel);
        ClassroomMessage message;
        EXPECT_TRUE(ReadEnvelope(engine_.channel_messages[0].second, &message));
        EXPECT_EQ(message.methodtype, code);
        QJsonObject payload;
        EXPECT_TRUE(ParsePayloadObject(message.methodparam, &payload)) << message.methodparam;
        return payload;
    }

    int64_t now_ = 61000;
    ClassroomModel model_;
    SentMessages engine_;
    // Declared after engine_, whose address it takes, so the engine is built before the notifier
    // and destroyed after it.
    NotifyMsgManager notifier_{&engine_};
};

// Pins the exact text and order of five messages. Uid 200 has role "1" elsewhere in these tests,
// while 999 gets "7" here.
TEST_F(NotifyMsgManagerTest, GoldenEnvelopes)
{
    notifier_.SendClear();
    notifier_.SendDrawAuth(true);
    notifier_.SendBoardSize(1024, 768);
    notifier_.SendMasterChange(999);
    notifier_.SendLockScreen(true);
    // In these raw strings \n and \" are literal backslash escapes: the payload is itself JSON
    // text stored as a string inside the envelope. Indentation, key order and the quoted sizes all
    // count, so a change in how payloads are written shows up here.
    const std::vector<std::string> expected = {
        R"({"methodtype":"08","methodparam":"{\n    \"time\": 60000\n}\n","scaling":""})",
        R"({"methodtype":"15","methodparam":"","scaling":""})",
        R"({"methodtype":"12","methodparam":"{\n    \"boardHeight\": \"768\",\n    \"boardId\": \"board1\",\n    \"boardWidth\": \"1024\",\n    \"time\": 60000\n}\n","scaling":""})",
        R"({"methodtype":"23","methodparam":"{\n    \"role\": \"7\",\n    \"time\": 60000,\n    \"uid\": \"999\"\n}\n","scaling":""})",
        R"({"methodtype":"27","methodparam":"{\n    \"filterhook\": true\n}\n","scaling":""})",
    };
    EXPECT_EQ(engine_.Texts(), expected);
    for (const auto& sent : engine_.channel_messages)
        EXPECT_EQ(sent.first, test::kLessonChannel);
}

TEST_F(NotifyMsgManagerTest, OpenDocumentCarriesItsSizesInScaling)
{
    // For an opened document the payload is the bare id, and the page and board sizes travel in
    // the scaling field instead. The sizes are plain numbers here, whereas the board size message
    // writes them as strings.
    test::OpenCourseware("cw-1", 4);
    CoursewaresManager::GetInstance()->Find("cw-1")->GoToPage(2);
    notifier_.SendBoardPage("cw-1");
    ASSERT_EQ(engine_.Texts().size(), 1u);
    EXPECT_EQ(
        engine_.Texts()[0],
        R"({"methodtype":"09","methodparam":"cw-1","scaling":"{\n    \"boardHeight\": 750,\n    \"boardId\": \"\",\n    \"boardWidth\": 1000,\n    \"courseId\": \"cw-1\",\n    \"pageNum\": 2,\n    \"time\": 60000\n}\n"})");
}

// The calls pass only a uid, so the role in the payload has to be looked up: "1" for 200 and "0"
// for 100.
TEST_F(NotifyMsgManagerTest, SpeakerMessagesNameTheRosterRole)
{
    notifier_.SendMasterChange(200);
    notifier_.SendCurrentSpeaker(100);
    ASSERT_EQ(engine_.Texts().size(), 2u);
    ClassroomMessage change, current;
    ASSERT_TRUE(ReadEnvelope(engine_.Texts()[0], &change));
    ASSERT_TRUE(ReadEnvelope(engine_.Texts()[1], &current));
    EXPECT_EQ(change.methodtype, CODE_SPEAKER_CHANGED);
    EXPECT_EQ(current.methodtype, CODE_CURRENT_SPEAKER);
    EXPECT_NE(change.methodparam.find("\"role\": \"1\""), std::string::npos);
    EXPECT_NE(current.methodparam.find("\"role\": \"0\""), std::string::npos);
}

// An envelope of up to 16384 bytes goes whole and one byte more is split into pieces of 5120.
// 16385 is three full pieces plus 1025, and 20480 is exactly four, with no empty fifth piece.
TEST_F(NotifyMsgManagerTest, LongEnvelopesGoInPiecesThatJoinToTheOriginal)
{
    // The empty envelope is 49 bytes long, and the letter x needs no JSON escaping, so the payload
    // length for a wanted envelope is a plain subtraction: 16384 - 49 = 16335.
    const size_t overhead = WriteEnvelope({CODE_13, "", ""}).size();
    struct Case {
        size_t envelope;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {16384, {}},
        {16385, {5120, 5120, 5120, 1025}},
        {20480, {5120, 5120, 5120, 5120}},
    };
    for (const Case& c : cases) {
        engine_.channel_messages.clear();
        const std::string envelope = WriteEnvelope({CODE_13, std::string(c.envelope - overhead, 'x'), ""});
        ASSERT_EQ(envelope.size(), c.envelope);
        notifier_.SendCode13(std::string(c.envelope - overhead, 'x'));
        // An empty list of pieces means the envelope must go out unsplit and unchanged.
        if (c.pieces.empty()) {
            EXPECT_EQ(engine_.Texts(), std::vector<std::string>{envelope});
            continue;
        }
        // Asserted, since the loop below indexes the sent texts by the expected number of pieces.
        ASSERT_EQ(engine_.Texts().size(), c.pieces.size()) << c.envelope;
        std::string joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            ClassroomMessage message;
            ASSERT_TRUE(ReadEnvelope(engine_.Texts()[i], &message));
            EXPECT_EQ(message.methodtype, CODE_FRAGMENT);
            QJsonObject payload;
            ASSERT_TRUE(ParsePayloadObject(message.methodparam, &payload));
            MessageFragment piece;
            ASSERT_TRUE(ReadFragment(payload, &piece));
            EXPECT_EQ(piece.serial, static_cast<int>(i));
            EXPECT_EQ(piece.dSize, c.pieces[i]);
            // The total size counts the whole original envelope and is the same in each piece,
            // while dSize counts just the data of this one.
            EXPECT_EQ(piece.tSize, static_cast<int>(c.envelope));
            EXPECT_EQ(piece.last, i + 1 == c.pieces.size());
            joined += piece.data;
        }
        // What is cut up is the finished envelope, so the original code and scaling come back with
        // the payload once the pieces are joined.
        EXPECT_EQ(joined, envelope);
    }
}

// These two go to one member as bare text, addressed by the uid written as a string, and nothing
// reaches the channel.
TEST_F(NotifyMsgManagerTest, PeerToPeerTextsHaveNoEnvelope)
{
    notifier_.SendFinishClassRequest(1234);
    notifier_.SendInstanceMessage(77, "ok");
    EXPECT_EQ(engine_.instant,
              (std::vector<std::pair<std::string, std::string>>{{"1234", "00"}, {"77", "ok"}}));
    EXPECT_TRUE(engine_.channel_messages.empty());
}

// The student's board is 0.8 times the teacher's, so coordinates are divided by 0.8: 400,300
// becomes 500,375, and 401,302 gives 501.25 and 377.5, sent as 501 and 377. The third number is
// the point's time since the lesson start: 1005 - 1000 = 5.
TEST_F(NotifyMsgManagerTest, StudentStrokeIsSentInTheTeachersSpace)
{
    model_.SetRole(kRoleStudent);
    model_.SetBoardSize(800, 600);
    model_.SetPeerBoardSize(1000, 750);
    model_.SetScaleX(800.0f / 1000.0f);
    model_.SetScaleY(600.0f / 750.0f);
    PaintStroke stroke;
    stroke.context.draw_mode = CODE_DRAW;
    stroke.context.pen = QPen(QColor(0, 128, 255), 4);
    stroke.points = {{400, 300}, {401, 302}};
    stroke.point_times = {1005, 1040};
    notifier_.SendStroke(&stroke);
    const QJsonObject payload = OnlyPayload(CODE_DRAW);
    EXPECT_EQ(payload.value("points").toString(), "500,375,5|501,377,40|");
    // boardWidth is the teacher's width, the space the points are in, and selfW is the student's
    // own.
    EXPECT_EQ(payload.value("boardWidth").toInt(), 1000);
    EXPECT_EQ(payload.value("selfW").toInt(), 800);
    EXPECT_EQ(payload.value("courseId").toString(), "whiteboard");
    EXPECT_EQ(payload.value("page").toInt(), 0);
    EXPECT_EQ(payload.value("color").toString(), "(0,128,255)");
    EXPECT_EQ(payload.value("time").toInt(), 60000);
}

TEST_F(NotifyMsgManagerTest, BoardStateOnTheWhiteboardAndOnACourseware)
{
    notifier_.SendBoardState();
    QJsonObject state = OnlyPayload(CODE_BOARD_SYNC);
    // QJsonObject returns its keys sorted, so this list must stay in that order. A field added to
    // or dropped from the state fails here.
    EXPECT_EQ(state.keys(), (QStringList{"WhiteBoardHeight", "WhiteBoardWidth", "authDraw", "boardHeight",
                                         "boardId", "boardWidth", "coursewareId", "drawData", "imgHeight",
                                         "imgUrl", "imgWidth", "openDocFlag", "pageNum", "time", "version"}));
    EXPECT_EQ(state.value("boardId").toString(), "board1");
    EXPECT_FALSE(state.value("openDocFlag").toBool());
    EXPECT_EQ(state.value("coursewareId").toString(), "");
    EXPECT_EQ(state.value("WhiteBoardWidth").toString(), "1000");
    EXPECT_EQ(state.value("boardWidth").toString(), "1000");
    EXPECT_EQ(state.value("imgWidth").toInt(), 1000);
    EXPECT_EQ(state.value("version").toString(), "2.0");
    // No strokes is the text of an empty JSON array, not an empty string.
    EXPECT_EQ(state.value("drawData").toString(), "[\n]\n");

    engine_.channel_messages.clear();
    test::OpenCourseware("cw-2", 3);
    CoursewaresManager::GetInstance()->Find("cw-2")->GoToPage(1);
    auto stroke = std::make_shared<PaintStroke>();
    stroke->context.draw_mode = CODE_DRAW;
    stroke->points = {{1, 2}, {3, 4}};
    stroke->point_times = {1001, 1002};
    // The stroke goes on page 1, the page shown, because the state is expected to carry that
    // page's strokes.
    CoursewaresManager::GetInstance()->AddPageStroke("cw-2", 1, stroke);
    notifier_.SendBoardState();
    state = OnlyPayload(CODE_BOARD_SYNC);
    EXPECT_EQ(state.value("boardId").toString(), "board0");
    EXPECT_TRUE(state.value("openDocFlag").toBool());
    EXPECT_EQ(state.value("coursewareId").toString(), "cw-2");
    EXPECT_EQ(state.value("pageNum").toString(), "1");
    EXPECT_EQ(state.value("imgUrl").toString(), "http://127.0.0.1:9/cw-2/1.png");
    // drawData is JSON text inside the JSON payload, and its elements are strings holding JSON
    // again, so it is parsed a second time here and the stroke is then searched as text.
    const QJsonArray strokes = QJsonDocument::fromJson(state.value("drawData").toString().toUtf8()).array();
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_NE(strokes[0].toString().indexOf("\"points\": \"1,2,1|3,4,2|\""), -1);
}

TEST_F(NotifyMsgManagerTest, SmallerBuilders)
{
    // The role changes on UserManager while the model keeps the teacher's role from SetUp; the
    // chat payload is expected to follow UserManager.
    UserManager::GetInstance()->SetRole(kRoleStudent);
    notifier_.SendChat(QStringLiteral("你好"));
    QJsonObject chat = OnlyPayload(CODE_IM);
    EXPECT_EQ(chat.value("msg").toString(), QStringLiteral("你好"));
    EXPECT_EQ(chat.value("role").toInt(), kRoleStudent);
    // Far above the test clock's 61000, so the chat time does not come from that clock.
    EXPECT_GT(chat.value("time").toDouble(), 1.6e9);

    engine_.channel_messages.clear();
    model_.SetLessonSeconds(3600);
    model_.SetRemainingSeconds(120);
    notifier_.SendDelayTime(5);
    const QJsonObject delay = OnlyPayload(CODE_DELAY_COURSE);
    EXPECT_EQ(delay.value("delayTime").toInt(), 5);
    // The extension is announced beside the current totals and is not added in: 120 stays 120, not
    // 420.
    EXPECT_EQ(delay.value("remainTime").toInt(), 120);
    EXPECT_EQ(delay.value("totalTime").toInt(), 3600);

    engine_.channel_messages.clear();
    notifier_.SendDelayFlag();
    // The default of true makes an absent or wrongly typed flag fail the check as well.
    EXPECT_FALSE(OnlyPayload(CODE_AUTO_DELAY).value("delayFlag").toBool(true));

    engine_.channel_messages.clear();
    notifier_.SendWheelPos(50, 200);
    const QJsonObject wheel = OnlyPayload(CODE_SCROLL);
    EXPECT_EQ(wheel.keys(), (QStringList{"courseId", "imgH", "imgW", "max", "page", "pos"}));
    EXPECT_EQ(wheel.value("courseId").toString(), "whiteboard");
    EXPECT_EQ(wheel.value("imgW").toInt(), 1000);

    engine_.channel_messages.clear();
    notifier_.SendDeviceInfo(QStringLiteral("{\"userid\": \"100\"}"));
    notifier_.SendRequestSpeaker();
    ClassroomMessage device, request;
    ASSERT_EQ(engine_.Texts().size(), 2u);
    ASSERT_TRUE(ReadEnvelope(engine_.Texts()[0], &device));
    ASSERT_TRUE(ReadEnvelope(engine_.Texts()[1], &request));
    // The device text passes through unchanged as the payload, and the speaker request carries
    // nothing but the sender's own uid.
    EXPECT_EQ(device.methodparam, "{\"userid\": \"100\"}");
    EXPECT_EQ(request.methodparam, "100");
}

}  // namespace
}  // namespace velqo
