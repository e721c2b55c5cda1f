// The multi-member window with its board messages: its reader keeps the
// sender's size and scale in the window, and two windows on a private
// broker exchange a stroke and refuse a board state too long to send.
#include "libbedrock/api/login_records.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/wire/classroom_user_list.h"
#include "mirolan/legacy/classroom_to_multi_widget.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/session/user_manager.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/sigsdk/signal_errors.h"
#include "tests/mirolan/board/board_images.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqo {
namespace {

constexpr char kAppId[] = "0123456789abcdef0123456789abcdef";
constexpr char kChannel[] = "sig-多人 59";
// Both uids go into the lesson's data in Classroom, but no window logs in under either. The tests
// use them only as senders of messages.
constexpr uint32_t kTeacherUid = 5900;
constexpr uint32_t kParentUid = 5950;

// The window with the send failures it hears kept.
class BoardWindow : public ClassroomToMultiWidget {
public:
    using ClassroomToMultiWidget::ClassroomToMultiWidget;

    // The id is copied by its length, so it need not end in a zero.
    void onMessageSendError(const char* id, size_t size, int code) override
    {
        {
            // The lock ends with this inner block, so the window's own handler runs without it and
            // could call Errors() without a deadlock.
            std::lock_guard<std::mutex> hold(mutex_);
            errors_.emplace_back(std::string(id, size), code);
        }
        ClassroomToMultiWidget::onMessageSendError(id, size, code);
    }
    // Returns a copy, which stays valid after the lock is released while further failures are
    // added.
    std::vector<std::pair<std::string, int>> Errors()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return errors_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> errors_;
};

// Replaces the one user the whole process shares, so it has to run before the window for that
// member is built, and again before a window for another.
void LogIn(uint32_t uid)
{
    LoginResponse reply;
    reply.data.agoraUid = uid;
    reply.data.token = "tok-59";
    reply.data.userName = "member " + std::to_string(uid);
    UserManager::GetInstance()->SetUserInfo(reply);
}

// The keys are derived from the uid: 5911 gives "sk-5911" and "ck-5911". The signalling keys have
// to agree with those SetUpTestSuite gives the broker.
ClassRoomModuleInfo Classroom(uint32_t uid)
{
    ClassRoomModuleInfo info;
    info.signallingChannelId_ = kChannel;
    info.commChannelId_ = "comm-59";
    info.signalingKey_ = "sk-" + std::to_string(uid);
    info.channelKey_ = "ck-" + std::to_string(uid);
    info.course_.courseUuid = "course-59";
    info.course_.channelTeacherId = kTeacherUid;
    info.agoraUsers_.parent = ClassroomAllAgoraUser::AgoraUser(kParentUid, "家长");
    return info;
}

// Port 0 asks for a window without signalling. The device catalogue and the user are set before
// the window is built, so that it starts with the test devices and the right member.
std::unique_ptr<BoardWindow> Enter(uint32_t uid, int port)
{
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    LogIn(uid);
    rtcbridge::RtcBridgeSettings settings;
    settings.app_id = port ? kAppId : "";  // no application id: no signalling at all
    settings.broker_port = port ? port : 1;
    settings.join_timeout = std::chrono::milliseconds(5000);
    settings.login_retry_time = std::chrono::milliseconds(5000);
    return std::make_unique<BoardWindow>(Classroom(uid), nullptr, settings);
}

// Refers to the image the paint widget holds, so mouse events given its address draw there and the
// comparisons read the same pixels.
QImage& Layer(PaintArea* board)
{
    return *board->GetPaintWidget()->GetLayer();
}

// Packs a payload as the window's reader takes it: compact JSON text inside an envelope with a
// code. The tests use "01" for a stroke and "14" for a board state.
std::string Envelope(const std::string& code, const QJsonObject& payload)
{
    return MultiBoardEnvelope(MultiBoardMessage{code, JsonToCompactText(payload).toStdString(), "", ""});
}

// Messages are handed straight to ParseChannelMessage, so the reader is tested without a broker
// and its effects can be checked right after each call.
TEST(ClassroomToMultiBoard, TheReaderKeepsItsStateInTheWindow)
{
    auto window = Enter(5921, 0);
    PaintArea* board = window->ShownBoard();
    const int width = board->GetDrawWidth();
    QSignalSpy other(window.get(), &ClassroomToMultiWidget::sigOtherDrawBoard);
    QSignalSpy redraw(window.get(), &ClassroomToMultiWidget::sigReDrawBoard);

    // The sender's board is twice as wide as this one, so x is halved: 40 becomes 20 and 100
    // becomes 50. The sizes are numbers here and text in the board state below, so the reader has
    // to take both forms.
    QJsonObject stroke{{"drawMode", "01"}, {"boardWidth", width * 2}, {"boardHeight", 1000},
                       {"lineWidth", "2"}, {"color", "(250,10,10)"},  {"points", "40,40|100,40|"}};
    const std::string draw = Envelope("01", stroke);
    window->ParseChannelMessage(draw.data(), draw.size(), kTeacherUid);
    EXPECT_EQ(other.count(), 1);
    EXPECT_FLOAT_EQ(window->HorizontalScale(), 0.5f);
    EXPECT_EQ(window->SenderBoardWidth(), width * 2);
    // Repeats the conversion in float with truncation, because the points must match exactly. With
    // a draw height of 993 the factor is 0.993, and 40 becomes 39.72 and then 39.
    const int y = static_cast<int>(40.0f * (static_cast<float>(board->GetDrawHeight()) / 1000.0f));
    ASSERT_NE(board->GetLastOtherDraw(), nullptr);
    EXPECT_EQ(board->GetLastOtherDraw()->GetPoints(), (std::vector<QPoint>{{20, y}, {50, y}}));
    // x 35 lies midway between 20 and 50, so ink here means that the line was drawn and not just
    // its ends.
    EXPECT_TRUE(test::InkNear(Layer(board), QPoint(35, y)));

    // The board state of another board: switched, sized, document flag off.
    QJsonObject info{{"boardId", "board1"},
                     {"boardWidth", "640"},
                     {"boardHeight", "480"},
                     {"drawData", StrokeListText({})}};
    const std::string state = Envelope("14", info);
    window->ParseChannelMessage(state.data(), state.size(), kTeacherUid);
    EXPECT_EQ(redraw.count(), 1);
    EXPECT_EQ(window->SenderBoardWidth(), 640);
    EXPECT_EQ(window->SenderBoardHeight(), 480);
    // Still the value from the stroke: a board state replaces the sender's size but leaves the
    // scale alone.
    EXPECT_FLOAT_EQ(window->HorizontalScale(), 0.5f);
    EXPECT_FALSE(window->DocumentOpen());
    EXPECT_TRUE(window->CurrentCoursewareId().empty());

    // Nothing is sent without the signalling SDK, and nothing breaks.
    window->NoitfyClassRoomInfo();
    window->SendPageDrawData(42, "cw");
    EXPECT_TRUE(window->BuildDrawDataList(false, 42).isEmpty());
}

// The sender's role comes from the lesson's roster, the course's teacher
// and the channel's members; a parent's or a stranger's stroke is dropped.
TEST(ClassroomToMultiBoard, StrokesActOnlyFromMembersWhoDraw)
{
    auto window = Enter(5921, 0);
    const char* accounts[] = {"5922"};
    uint32_t ids[] = {5922};
    window->onChannelUserList(1, const_cast<char**>(accounts), ids);
    // The user list takes effect later, on the event loop, so the roles can be checked only after
    // this wait.
    ASSERT_TRUE(test::WaitUntil([&] { return window->Members().Contains("5922"); }, 2000));
    const struct {
        uint32_t sender;
        int role;
        bool draws;
    } cases[] = {
        {kTeacherUid, kRoleTeacher, true}, {5922, kRoleStudent, true}, {kParentUid, kRoleParent, false},
        {5999, kRoleUnknown, false},       {0, kRoleUnknown, false},
    };
    QJsonObject stroke{{"drawMode", "01"}, {"boardWidth", 800},      {"boardHeight", 600},
                       {"lineWidth", "2"}, {"color", "(250,10,10)"}, {"points", "40,40|100,40|"}};
    const std::string draw = Envelope("01", stroke);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        EXPECT_EQ(window->SenderRole(c.sender), c.role);
        // A new spy for each sender keeps the count to that sender's message.
        QSignalSpy other(window.get(), &ClassroomToMultiWidget::sigOtherDrawBoard);
        window->ParseChannelMessage(draw.data(), draw.size(), c.sender);
        EXPECT_EQ(other.count(), c.draws ? 1 : 0);
    }
}

// Builds two windows, 5911 and 5912, for each test on one broker shared by the suite. SetUp ends
// only when each window lists the other, since a message sent earlier might find nobody to receive
// it.
class ClassroomToMultiBoardBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(kChannel, {{"5911", "sk-5911"}, {"5912", "sk-5912"}}))
            << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(broker_, nullptr);
        first_ = Enter(5911, broker_->Port());
        // The first window finishes its login before Enter replaces the shared user for the
        // second.
        ASSERT_TRUE(test::WaitUntil([&] { return first_->OwnSignallingId() == 5911u; }, 8000));
        second_ = Enter(5912, broker_->Port());
        ASSERT_TRUE(test::WaitUntil(
            [&] { return first_->Members().Contains("5912") && second_->Members().Contains("5911"); }, 8000));
    }

    static test::MosquittoBroker* broker_;
    // Both windows are freed after each test and so before the broker, which lives until the suite
    // ends.
    std::unique_ptr<BoardWindow> first_;
    std::unique_ptr<BoardWindow> second_;
};

test::MosquittoBroker* ClassroomToMultiBoardBrokerTest::broker_ = nullptr;

TEST_F(ClassroomToMultiBoardBrokerTest, AStrokeDrawnInOneWindowAppearsInTheOther)
{
    // The board takes the window's pen, as a board switch hands it over.
    first_->OnBoradSwitchInit("board0");
    PaintArea* board = first_->ShownBoard();
    const std::vector<QPoint> drag = {{30, 40}, {80, 90}, {160, 70}, {240, 150}, {300, 110}};
    // The handlers are called directly, in the order press, moves, release. The moves collect the
    // points that the release then sends as one stroke.
    board->MousePressEvent(drag.front(), drag.front(), &Layer(board));
    for (size_t i = 1; i < drag.size(); ++i)
        board->MouseMoveEvent(drag[i], &Layer(board));
    board->MouseReleaseEvent(drag.back(), &Layer(board));  // sends it

    PaintArea* other = second_->ShownBoard();
    ASSERT_TRUE(test::WaitUntil([&] { return other->GetLastOtherDraw() != nullptr; }, 8000));
    EXPECT_EQ(second_->SenderBoardWidth(), board->GetDrawWidth());
    // Both windows take their size from the same screen, so nothing has to be scaled.
    EXPECT_FLOAT_EQ(second_->HorizontalScale(), 1.0f);
    // Both boards drawn from their strokes give one picture.
    board->ClearOtherDraw();
    // Two blank boards would also compare as equal, so the received stroke must be seen to have
    // left ink first.
    ASSERT_FALSE(test::IsBlank(Layer(other)));
    EXPECT_EQ(test::DifferingPixels(Layer(board), Layer(other)), 0);
    EXPECT_TRUE(first_->Errors().empty());

    // The board state carries the stroke again: the other board switches to
    // "board0" and draws it.
    QSignalSpy switched(second_.get(), &ClassroomToMultiWidget::sigSwitchBoard);
    // Emptied so that a stroke found here afterwards can only have come with the board state.
    other->ClearAllDraw();
    first_->NoitfyClassRoomInfo();
    ASSERT_TRUE(test::WaitUntil([&] { return switched.count() == 1; }, 8000));
    EXPECT_EQ(switched.at(0).at(0).toString(), QStringLiteral("board0"));
    EXPECT_EQ(test::DifferingPixels(Layer(board), Layer(other)), 0);
}

// Ten strokes of 1200 points make 12000 points. Written as "x,y|" with both numbers at 10 or more,
// each takes at least 6 characters, so the state would run to over 70000 characters.
TEST_F(ClassroomToMultiBoardBrokerTest, ABoardStateOverTheSizeCapFailsVisiblyAndNeverArrives)
{
    PaintArea* board = first_->ShownBoard();
    for (int s = 0; s < 10; ++s) {
        auto stroke = std::make_shared<PaintStroke>();
        PaintContext context;
        context.draw_mode = "01";
        stroke->SetContext(context);
        std::vector<QPoint> points;
        // x runs from 10 to 309 and starts again, while y stays within five rows of the stroke's
        // own: stroke 3 uses 70 to 74.
        for (int i = 0; i < 1200; ++i)
            points.emplace_back(10 + i % 300, 10 + s * 20 + i % 5);
        stroke->SetPoints(points);
        // Puts the stroke on the board without drawing or sending it, so the board state is the
        // first message to carry it.
        board->AddSelfDraw(stroke);
    }
    QSignalSpy switched(second_.get(), &ClassroomToMultiWidget::sigSwitchBoard);
    QSignalSpy cleared(second_.get(), &ClassroomToMultiWidget::sigClearAllDraw);
    first_->NoitfyClassRoomInfo();
    // Sent after the state to the same window, as a marker: once the clear has arrived, a state
    // that had been sent would have arrived too. The zero count below then means refused and not
    // merely late.
    first_->SendClearDraw();

    ASSERT_TRUE(test::WaitUntil([&] { return cleared.count() == 1 && !first_->Errors().empty(); }, 8000));
    EXPECT_EQ(first_->Errors().front(),
              (std::pair<std::string, int>{"close_doc_message", sigsdk::kSignalMessageTooLong}));
    EXPECT_EQ(switched.count(), 0);
    EXPECT_EQ(second_->ShownBoard()->GetLastOtherDraw(), nullptr);
}

}  // namespace
}  // namespace velqo
