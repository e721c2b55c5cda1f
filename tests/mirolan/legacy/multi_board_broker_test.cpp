// The board message format between two members over rtcbridge and a
// private broker: a stroke drawn on one board appears, pixel for pixel, on
// the other; a board state over the signalling service's size cap is
// refused visibly and never arrives in pieces.
#include "mirolan/board/draw_pen_param.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/legacy/multi_board_reader.h"
#include "mirolan/legacy/multi_board_sender.h"
#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/signaling_manager.h"
#include "platform/sigsdk/signal_errors.h"
#include "tests/mirolan/board/board_images.h"
#include "tests/mirolan/legacy/multi_board_fakes.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqo {
namespace {

// Two members run in one process, each a board with its own sender, reader and manager, joined to
// one channel of a broker that the suite starts once. A stroke leaves the first board through the
// sender and SendEnvelope, and comes back in as channel text that the second peer queues to the
// thread owning its context_, where the reader changes the board. Joins and send errors are kept
// under a mutex and polled by the tests, which must wait for both peers to join before they send.
constexpr char kBoardChannel[] = "sig-多人 59";

// One member: a board window whose senders go out on the channel and whose
// reader takes the other members' channel messages on the user-interface
// thread.
class BoardPeer : public test::FakeMultiWindow,
                  public rtcbridge::SignalingCallbackImpl,
                  public rtcbridge::SignalingCallbackFactory {
public:
    struct SendError {
        std::string id;
        int code;
    };

    // The manager is made in the constructor body, when mutex_, joined_ and errors_, which are
    // declared after manager_, already exist for its callbacks. Both peers get an 800 by 600
    // board, so coordinates cross over unscaled.
    BoardPeer(unsigned uid, int port) : FakeMultiWindow(800, 600), uid_(uid)
    {
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id = "59595959595959595959595959595959";
        settings.broker_port = port;
        settings.join_timeout = std::chrono::milliseconds(5000);
        settings.login_retry_time = std::chrono::milliseconds(5000);
        manager_ = std::make_unique<rtcbridge::AgoraManager>(this, settings);
        rtcbridge::SignalingManager* signaling = manager_->GetSignalingManager();
        signaling->set_channel(kBoardChannel);
        signaling->uid = uid;
        signaling->set_username(std::to_string(uid));
        // User name and token must match a pair provisioned in SetUpTestSuite: uid 5901 gives
        // "5901" and "sk-5901".
        signaling->set_token("sk-" + std::to_string(uid));
    }
    // Resets the manager while the other members still live. Left to member order, mutex_ and
    // errors_ would be destroyed before it, and a late callback would use them.
    ~BoardPeer() override { manager_.reset(); }

    rtcbridge::SignalingCallback* CreateInstance() override { return this; }

    // Replaces the fake's recording version, so sent stays empty here. The velqo:: is needed
    // because the plain name would find this one-argument member.
    void SendEnvelope(const MultiBoardMessage& message) override
    {
        velqo::SendEnvelope(manager_->GetSignalingManager()->GetRtcbridge(), kBoardChannel, message);
    }

    void onChannelJoined(const char*, size_t) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        joined_ = true;
    }
    void onMessageChannelReceive(const char*, size_t, const char*, size_t, uint32_t uid, const char* text,
                                 size_t size) override
    {
        // A member's own message must not be drawn again as another member's stroke.
        if (uid == uid_)
            return;
        // The text is copied because the queued call runs after this callback has returned. With
        // context_ as receiver, Qt drops calls still waiting when the peer is destroyed.
        QMetaObject::invokeMethod(
            &context_,
            [this, text = std::string(text, size)] {
                reader.ParseChannelMessage(text.data(), text.size(), kRoleStudent);
            },
            Qt::QueuedConnection);
    }
    void onMessageSendError(const char* id, size_t size, int code) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        errors_.push_back({std::string(id, size), code});
    }

    bool Joined()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return joined_;
    }
    // Returns a copy taken under the lock, so a test can read it while further errors are added.
    std::vector<SendError> Errors()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return errors_;
    }

    MultiBoardSender sender{this};
    MultiBoardReader reader{this};

private:
    const unsigned uid_;
    QObject context_;
    std::unique_ptr<rtcbridge::AgoraManager> manager_;
    std::mutex mutex_;
    bool joined_ = false;
    std::vector<SendError> errors_;
};

class MultiBoardBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(kBoardChannel, {{"5901", "sk-5901"}, {"5902", "sk-5902"}}))
            << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }

    void SetUp() override
    {
        first_ = std::make_unique<BoardPeer>(5901, broker_->Port());
        second_ = std::make_unique<BoardPeer>(5902, broker_->Port());
        ASSERT_TRUE(test::WaitUntil([&] { return first_->Joined() && second_->Joined(); }, 8000));
    }

    // The image the mouse calls paint into and the pixel comparison reads.
    static QImage& Layer(PaintArea& board) { return *board.GetPaintWidget()->GetLayer(); }

    static test::MosquittoBroker* broker_;
    std::unique_ptr<BoardPeer> first_;
    std::unique_ptr<BoardPeer> second_;
};

test::MosquittoBroker* MultiBoardBrokerTest::broker_ = nullptr;

TEST_F(MultiBoardBrokerTest, AStrokeDrawnOnOneBoardAppearsOnTheOther)
{
    const QPen pen(QBrush(QColor(20, 90, 200)), 5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    DrawPenParam param;
    param.drawMode = "01";
    param.pen = pen;
    // The pen is set twice: the board paints the local stroke with param, while the sender writes
    // the pen of context into the message. If they differed, so would the two pictures.
    first_->board.SetDrawPenParam(param);
    first_->context.pen = pen;
    PaintArea& board = first_->board;
    const std::vector<QPoint> drag = {{40, 50}, {90, 80}, {150, 60}, {220, 140}, {300, 120}};
    board.MousePressEvent(drag.front(), drag.front(), &Layer(board));
    for (size_t i = 1; i < drag.size(); ++i)
        board.MouseMoveEvent(drag[i], &Layer(board));
    board.MouseReleaseEvent(drag.back(), &Layer(board));
    first_->sender.OnNoitfyDrawShape();

    ASSERT_TRUE(test::WaitUntil([&] { return second_->board.GetLastOtherDraw() != nullptr; }));
    EXPECT_EQ(second_->calls, QStringList{"other"});
    EXPECT_TRUE(first_->Errors().empty());
    // Both boards drawn from their strokes: the same picture.
    board.ClearOtherDraw();
    // Two blank layers would also differ in 0 pixels, so the comparison counts only once something
    // is drawn.
    ASSERT_FALSE(test::IsBlank(Layer(second_->board)));
    EXPECT_EQ(test::DifferingPixels(Layer(board), Layer(second_->board)), 0);
}

TEST_F(MultiBoardBrokerTest, ABoardStateOverTheSizeCapFailsVisiblyAndNeverArrives)
{
    // Ten long strokes: far more than one message may carry.
    for (int s = 0; s < 10; ++s) {
        auto stroke = std::make_shared<PaintStroke>();
        PaintContext context;
        context.draw_mode = "01";
        stroke->SetContext(context);
        std::vector<QPoint> points;
        // x runs from 100 to 599 and y from 100 to 466, so a point takes 8 characters, as in
        // "100,100|". The 12,000 points come to 96,000 characters.
        for (int i = 0; i < 1200; ++i)
            points.emplace_back(100 + i % 500, 100 + s * 40 + i % 7);
        stroke->SetPoints(points);
        first_->board.AddSelfDraw(stroke);
    }
    first_->sender.NoitfyClassRoomInfo();
    // Sent after the state as a marker: its arrival shows that the channel still works and ends
    // the wait for something that must not come.
    first_->sender.SendClearDraw();

    ASSERT_TRUE(test::WaitUntil([&] { return !second_->calls.isEmpty(); }));
    ASSERT_TRUE(test::WaitUntil([&] { return !first_->Errors().empty(); }));
    // Copied by value, since Errors() returns a temporary.
    const BoardPeer::SendError error = first_->Errors().front();
    // NoitfyClassRoomInfo sends under this identifier and SendClearDraw under another, so the
    // error belongs to the board state.
    EXPECT_EQ(error.id, "close_doc_message");
    EXPECT_EQ(error.code, sigsdk::kSignalMessageTooLong);
    // Only the clear came: no piece of the board state, no switch.
    EXPECT_EQ(second_->calls, QStringList{"clear"});
    EXPECT_EQ(second_->board.GetLastOtherDraw(), nullptr);
}

}  // namespace
}  // namespace velqo
