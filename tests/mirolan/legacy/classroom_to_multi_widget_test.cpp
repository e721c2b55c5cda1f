// The multi-member classroom window: its layout, clock, toggles and leaving,
// its boards and tabs, and its signalling, first with notifications made up
// on another thread, then with two windows on a private broker.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libbedrock/api/login_records.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/list_widget_item.h"
#include "libuiparts/message_widget.h"
#include "tests/libuiparts/message_answers.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/window/title_widget.h"
#include "platform/rtcbridge/rtcbridge_event.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

constexpr char kMultiAppId[] = "0123456789abcdef0123456789abcdef";
constexpr char kMultiChannel[] = "sig-多人 58";
constexpr char kCall[] = "comm-58";
// Entered as the course's teacher, whose video the second frame, VideoFrame(1), shows.
constexpr uint32_t kMultiTeacherUid = 5800;

// The window with its channel messages kept: the board message reader is
// where they end.
class RecordingWindow : public ClassroomToMultiWidget {
public:
    using ClassroomToMultiWidget::ClassroomToMultiWidget;

    // Does not pass the message on to the base class, so board messages have no effect on this
    // window and only their text is kept, in the order of arrival.
    void ParseChannelMessage(const char* text, size_t length, uint32_t) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        parsed_.emplace_back(text, length);
        // Once false it stays false, so a single message read on another thread is enough to fail
        // the check made at the end of a test.
        on_ui_thread_ = on_ui_thread_ && QThread::currentThread() == qApp->thread();
    }
    // Returns a copy taken under the lock, so a test can compare it while more messages come in.
    std::vector<std::string> Parsed()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return parsed_;
    }
    bool ParsedOnUiThread()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return on_ui_thread_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> parsed_;
    // Stays true when no message came at all, so it means something only together with a check of
    // Parsed.
    bool on_ui_thread_ = true;
};

// Replaces the user the whole process shares. It has to run before the window for that member is
// built, and a test with two windows calls it once for each.
void LogIn(uint32_t uid, const std::string& name)
{
    LoginResponse reply;
    reply.data.agoraUid = uid;
    reply.data.token = "tok-58";
    reply.data.userName = name;
    UserManager::GetInstance()->SetUserInfo(reply);
}

// The keys follow from the uid: 5811 gives "sk-5811" and "ck-5811". The teacher set here is
// overwritten by the broker tests, which need another member in the second video frame.
ClassRoomModuleInfo MultiClassroom(uint32_t uid)
{
    ClassRoomModuleInfo info;
    info.signallingChannelId_ = kMultiChannel;
    info.commChannelId_ = kCall;
    info.signalingKey_ = "sk-" + std::to_string(uid);
    info.channelKey_ = "ck-" + std::to_string(uid);
    info.course_.courseUuid = "course-58";
    info.course_.channelTeacherId = kMultiTeacherUid;
    return info;
}

// Runs a notification the way the SDK does: on a thread of its own.
void OnSdkThread(const std::function<void()>& call)
{
    std::thread sdk(call);
    // Waiting here means that the notification has returned before the caller's buffers can go
    // away. What it queued for the user-interface thread stays there until events are processed,
    // for instance by Settle.
    sdk.join();
}

// Delivers what notifications have queued for this thread. The second pass takes events that were
// posted while the first was being handled.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ClassroomToMultiWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        LogIn(5801, "小明");
        // No application id: no signalling SDK, so nothing but the test
        // speaks to the window.
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id.clear();
        settings.broker_port = 1;
        window_ = std::make_unique<RecordingWindow>(MultiClassroom(5801), nullptr, settings);
    }

    // Finds a child by object name and type together, and gives null when either does not match.
    template <typename T>
    T* Named(const char* name)
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<RecordingWindow> window_;
};

TEST_F(ClassroomToMultiWidgetTest, BuildsTheLayoutAndSizesTheBoardsFromTheScreen)
{
    ClassroomToMultiWidget& window = *window_;
    // Expected sizes are worked out from the primary screen, so the test is not tied to one
    // resolution.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), screen);
    EXPECT_EQ(window.Title()->GetTitleLabel()->text(), QStringLiteral("Mirolan - 学生"));
    // The window has not been shown, so isVisible would be false for every button. isVisibleTo
    // asks instead whether the button would appear if its title bar did.
    for (QWidget* button : {window.Title()->GetCloseButton(), window.Title()->GetMinimizeButton(),
                            window.Title()->GetMaximizeButton(), window.Title()->GetRefreshButton()})
        EXPECT_FALSE(button->isVisibleTo(window.Title()));
    EXPECT_TRUE(window.Title()->GetTipLabel()->isVisibleTo(window.Title()));

    // Screen less tool column, side panel and 15; less title bar and 55.
    EXPECT_EQ(window.ToolColumn()->width(), 56);
    // The panel's border adds one to its 320.
    EXPECT_EQ(window.SidePanel()->width(), 321);
    EXPECT_EQ(window.Title()->height(), 32);
    // On a 1920 by 1080 screen the board is 1920 - 56 - 321 - 15 = 1528 wide and 1080 - 32 - 55 =
    // 993 high.
    EXPECT_EQ(window.BoardWidth(), screen.width() - 56 - 321 - 15);
    EXPECT_EQ(window.BoardHeight(), screen.height() - 32 - 55);
    for (int index : {0, 1}) {
        PaintArea* board = window.Board(index);
        EXPECT_EQ(board->GetBoardId(), "board" + std::to_string(index));
        EXPECT_EQ(board->size(), QSize(window.BoardWidth(), window.BoardHeight()));
        EXPECT_EQ(board->GetDrawWidth(), window.BoardWidth());
        EXPECT_EQ(board->GetDrawHeight(), window.BoardHeight());
        EXPECT_EQ(window.BoardStack()->widget(index), board);
    }
    EXPECT_EQ(window.ShownBoard(), window.Board(0));

    // One row, the own user, whatever joins later.
    EXPECT_EQ(window.UserTabs()->tabText(0), QStringLiteral("成员(1/6)"));
    EXPECT_EQ(window.UserTabs()->tabText(1), QStringLiteral("消息"));
    ASSERT_EQ(window.MemberList()->count(), 1);
    // qobject_cast gives null for a row widget of another type, and the assertion then stops the
    // test before the row is used.
    auto* row = qobject_cast<ListWidgetItem*>(window.MemberList()->itemWidget(window.MemberList()->item(0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetUID(), QStringLiteral("5801"));

    // Tools enabled, the pen chosen, the courseware button hidden.
    EXPECT_TRUE(window.PenTool()->isChecked());
    for (QWidget* tool : std::vector<QWidget*>{window.PenTool(), window.TextTool(), window.ShapeTool(),
                                               window.EraserTool(), window.ClearButton()})
        EXPECT_TRUE(tool->isEnabled());
    EXPECT_TRUE(window.CoursewareButton()->isHidden());
    EXPECT_FALSE(window.AllMuteButton()->isHidden());
    EXPECT_FALSE(window.FinishButton()->isHidden());

    EXPECT_EQ(window.DrawingContext().draw_mode, "01");
    EXPECT_EQ(window.DrawingContext().pen.color(), QColor(Qt::black));
    EXPECT_EQ(window.DrawingContext().pen.width(), 3);
    EXPECT_EQ(window.DrawingContext().pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(window.DrawingContext().pen.joinStyle(), Qt::MiterJoin);
    // Nobody has logged in to signalling here, so the own id still has its initial value.
    EXPECT_EQ(window.OwnSignallingId(), ClassroomToMultiWidget::kNoSignallingId);
    EXPECT_EQ(window.LessonTimer()->interval(), 1000);
    EXPECT_TRUE(window.LessonTimer()->isActive());
}

TEST_F(ClassroomToMultiWidgetTest, TheWindowIsDrawn)
{
    window_->show();
    window_->OnTimerOut();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    const QImage picture = window_->grab().toImage();
    // Naming a folder in MIROLAN_MULTI_SHOTS also saves the picture there, for a look by eye. The
    // checks below do not depend on it.
    const QString shots = qEnvironmentVariable("MIROLAN_MULTI_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        picture.save(shots + QStringLiteral("/classroom_to_multi.png"));
    }
    // The picture uses the window's coordinates, so a point inside a child has to be mapped to the
    // window before its pixel is read.
    auto at = [&](QWidget* widget, QPoint point) {
        return picture.pixelColor(widget->mapTo(window_.get(), point));
    };
    // The dark tool column between the clear button and the all-mute button.
    const int gap = window_->ClearButton()->geometry().bottom() + 2;
    // If the two buttons touched, the sampled point would lie on a button and not on the column.
    ASSERT_LT(gap, window_->AllMuteButton()->geometry().top());
    EXPECT_EQ(at(window_->ToolColumn(), QPoint(28, gap)), QColor(0x58, 0x58, 0x58));
    // A white board and a white side panel below the member list.
    PaintArea* board = window_->Board(0);
    EXPECT_EQ(at(board, QPoint(board->width() / 2, board->height() / 2)), QColor(Qt::white));
    QFrame* panel = window_->SidePanel();
    EXPECT_EQ(at(panel, QPoint(panel->width() / 2, panel->height() - 3)), QColor(Qt::white));
}

// Calls the timer's handler by hand, so no real second has to pass, and the running timer adds
// nothing because the test processes no events. The lesson is 02:13:20, or 8000 seconds: the first
// tick shows all of it and the second 7999 seconds, 02:13:19.
TEST_F(ClassroomToMultiWidgetTest, TheClockShowsTimeLeftOverTheWholeLesson)
{
    window_->OnTimerOut();
    EXPECT_EQ(window_->Title()->GetTipLabel()->text(), QStringLiteral("02 : 13 : 20 / 02 : 13 : 20"));
    window_->OnTimerOut();
    EXPECT_EQ(window_->Title()->GetTipLabel()->text(), QStringLiteral("02 : 13 : 19 / 02 : 13 : 20"));
}

TEST_F(ClassroomToMultiWidgetTest, CameraAndChatTogglesShowAndHideTheirFrames)
{
    window_->show();
    window_->CameraCheck()->click();
    EXPECT_FALSE(window_->CameraCheck()->isChecked());
    EXPECT_TRUE(window_->CameraFrame()->isHidden());
    window_->CameraCheck()->click();
    EXPECT_FALSE(window_->CameraFrame()->isHidden());

    // The frame's own close button must clear the check box as well. Otherwise the two would
    // disagree, and the next click on the box would hide a frame that is hidden already.
    Named<QPushButton>("cameraclose")->click();
    EXPECT_FALSE(window_->CameraCheck()->isChecked());
    EXPECT_TRUE(window_->CameraFrame()->isHidden());

    window_->ChatCheck()->click();
    EXPECT_TRUE(window_->UserFrame()->isHidden());
    window_->ChatCheck()->click();
    EXPECT_FALSE(window_->UserFrame()->isHidden());
}

TEST_F(ClassroomToMultiWidgetTest, LeavingAsksFirstUnlessTheWindowSystemCloses)
{
    window_->show();
    QStringList asked;
    // Answered No, then dismissed: the window stays.
    using Answer = std::function<int(MessageWidget*)>;
    for (const Answer& answer : {Answer([](MessageWidget* box) { return test::Click(box, QMessageBox::No); }),
                                 Answer([](MessageWidget* box) { return test::CloseFromTitleBar(box); })}) {
        // The question is modal and CloseWidget does not return until it is answered, so the
        // answerer has to be in place first. A new one for each attempt makes the count of 1 mean
        // one question per attempt.
        test::ScopedModalAnswerer answerer([&](QObject* dialog) {
            auto* box = qobject_cast<MessageWidget*>(dialog);
            asked << box->GetTextWidget()->text();
            return answer(box);
        });
        window_->CloseWidget();
        EXPECT_EQ(answerer.count(), 1);
        EXPECT_TRUE(window_->isVisible());
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("确定要退出教室么?"), QStringLiteral("确定要退出教室么?")}));

    // Stays active for the rest of the test. Its count shows that the two keys and a plain close()
    // put no question beyond the one CloseWidget asks.
    test::ScopedModalAnswerer yes(
        [&](QObject* dialog) { return test::Click(qobject_cast<MessageWidget*>(dialog), QMessageBox::Yes); });
    // Escape and Return do not close the classroom.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        // Sent straight to the window, so the outcome does not depend on which widget has the
        // focus.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &press);
        EXPECT_TRUE(window_->isVisible());
    }
    window_->CloseWidget();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(yes.count(), 1);

    // A close from the window system: no question.
    window_->show();
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(yes.count(), 1);
    // A late second leave (a backend answer after the window closed).
    window_->LeaveClassroom();
    EXPECT_FALSE(window_->isVisible());
}

// VideoFrames maps a member's uid to the frame for its video, and here it holds the teacher alone.
// An event for a uid that is not in the map, such as 1234, must leave the frame as it is.
TEST_F(ClassroomToMultiWidgetTest, MediaMembersShowTheirVideoFrame)
{
    ASSERT_EQ(window_->VideoFrames().size(), 1u);
    EXPECT_EQ(window_->VideoFrames().at(kMultiTeacherUid), window_->VideoFrame(1));
    // Hidden and red is a state that neither event leaves behind, so each change made by an event
    // can be seen.
    window_->VideoFrame(1)->hide();
    window_->VideoFrame(1)->setStyleSheet(QStringLiteral("background:red;"));

    // sendEvent delivers at once and does not take ownership, unlike postEvent, so the unique_ptr
    // has to free the event.
    std::unique_ptr<QEvent> stranger(rtcbridge::RtcBridgeEvent::UserJoined(1234));
    EXPECT_TRUE(QCoreApplication::sendEvent(window_.get(), stranger.get()));
    EXPECT_TRUE(window_->VideoFrame(1)->isHidden());

    std::unique_ptr<QEvent> joined(rtcbridge::RtcBridgeEvent::UserJoined(kMultiTeacherUid));
    EXPECT_TRUE(QCoreApplication::sendEvent(window_.get(), joined.get()));
    EXPECT_FALSE(window_->VideoFrame(1)->isHidden());

    std::unique_ptr<QEvent> left(rtcbridge::RtcBridgeEvent::UserOffline(kMultiTeacherUid));
    EXPECT_TRUE(QCoreApplication::sendEvent(window_.get(), left.get()));
    // Going offline replaces the red style with the background picture, so the last video image
    // does not have to be cleared separately by the test.
    EXPECT_TRUE(window_->VideoFrame(1)->styleSheet().contains(QStringLiteral("/default/video/bk_video.png")));
}

TEST_F(ClassroomToMultiWidgetTest, TheTabBarIsBuiltButNeverShown)
{
    QTabBar* tabs = window_->BoardTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("课件"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("白板"));
    EXPECT_EQ(tabs->tabText(2), QString());
    EXPECT_EQ(tabs->tabData(0).toString(), QStringLiteral("whiteboard1"));
    EXPECT_EQ(tabs->tabData(1).toString(), QStringLiteral("whiteboard2"));
    // The third tab is the add tab. It carries no data and so names no page in BoardMap.
    EXPECT_FALSE(tabs->tabData(2).isValid());
    EXPECT_FALSE(tabs->isEnabled());
    // Without a parent the bar is outside the window's widget tree, so showing the window does not
    // show it.
    EXPECT_EQ(tabs->parent(), nullptr);
    EXPECT_EQ(tabs->maximumWidth(), 400);
    const std::map<QString, QWidget*> expected{{QStringLiteral("whiteboard1"), window_->PlaceholderPage()},
                                               {QStringLiteral("whiteboard2"), window_->Board(0)}};
    EXPECT_EQ(window_->BoardMap(), expected);
    EXPECT_EQ(window_->SelectedTab(), 1);
    EXPECT_EQ(window_->AddTab(), 2);
}

// The board drawn on (ShownBoard), the page on top of the stack and the selected tab are separate
// states and can point to different boards. Each step checks which of them moved. All steps share
// one window, so their order matters.
TEST_F(ClassroomToMultiWidgetTest, SwitchingTabsAndBoards)
{
    ClassroomToMultiWidget& window = *window_;
    QTabBar* tabs = window.BoardTabs();

    // The add tab goes back to the tab selected before.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(window.SelectedTab(), 1);

    // Tab 1 shows what its data names (board0), then "board1" moves the
    // stack to index 1; the board drawn on stays.
    window.OnChangedPage(1);
    EXPECT_EQ(window.BoardStack()->currentIndex(), 1);
    EXPECT_EQ(window.ShownBoard(), window.Board(0));

    // "whiteboard" draws on board1 while the stack goes to index 0.
    window.OnBoradSwitchInit(QStringLiteral("whiteboard"));
    EXPECT_EQ(window.ShownBoard(), window.Board(1));
    EXPECT_EQ(window.BoardStack()->currentIndex(), 0);
    EXPECT_EQ(window.SelectedTab(), 0);
    EXPECT_EQ(window.BoardTabs()->currentIndex(), 0);

    // Another id moves the indexes to its digit at position 5 only.
    window.OnBoradSwitchInit(QStringLiteral("xxxxx1yz"));
    EXPECT_EQ(window.ShownBoard(), window.Board(1));
    EXPECT_EQ(window.BoardStack()->currentIndex(), 1);
    EXPECT_EQ(window.SelectedTab(), 1);
    // One character is too short to have a position 5, and index 0 is taken instead.
    window.OnBoradSwitchInit(QStringLiteral("x"));
    EXPECT_EQ(window.SelectedTab(), 0);

    // "board0" also changes the board drawn on, which the two ids before it left at board 1.
    window.OnBoradSwitchInit(QStringLiteral("board0"));
    EXPECT_EQ(window.ShownBoard(), window.Board(0));
    EXPECT_FALSE(window.Board(0)->isHidden());
    EXPECT_TRUE(window.Board(1)->isHidden());
}

TEST_F(ClassroomToMultiWidgetTest, ClosingTheBoardTabWhileTheCoursewareTabIsSelected)
{
    ClassroomToMultiWidget& window = *window_;
    window.BoardTabs()->setCurrentIndex(1);
    window.OnChangedPage(0);
    ASSERT_EQ(window.SelectedTab(), 0);

    // Closing the tab has to remove its entry in BoardMap and its page in the stack together. With
    // one tab fewer the add tab moves from index 2 to 1, while the selected tab 0 lies before the
    // closed one and keeps its index.
    window.OnClosePage(1);
    EXPECT_EQ(window.BoardTabs()->count(), 2);
    EXPECT_EQ(window.AddTab(), 1);
    EXPECT_EQ(window.BoardMap().count(QStringLiteral("whiteboard2")), 0u);
    EXPECT_EQ(window.BoardStack()->indexOf(window.Board(0)), -1);
    EXPECT_EQ(window.BoardStack()->count(), 1);
    EXPECT_EQ(window.BoardTabs()->currentIndex(), 0);
}

TEST_F(ClassroomToMultiWidgetTest, RedrawAndClearRequestsGoToTheBoardShown)
{
    ClassroomToMultiWidget& window = *window_;
    // Both boards get a stroke, so clearing the board shown can be told apart from clearing both.
    for (int index : {0, 1})
        window.Board(index)->AddOtherDraw(std::make_shared<PaintStroke>());
    window.OnBoradSwitchInit(QStringLiteral("whiteboard"));
    // The window is connected to its own signals, so emitting one here takes the same path as a
    // clear request from a message.
    emit window.sigClearAllDraw();
    EXPECT_EQ(window.Board(1)->GetLastOtherDraw(), nullptr);
    EXPECT_NE(window.Board(0)->GetLastOtherDraw(), nullptr);

    window.OnBoradSwitchInit(QStringLiteral("board0"));
    emit window.sigClearOtherDraw();
    EXPECT_EQ(window.Board(0)->GetLastOtherDraw(), nullptr);

    // A switch takes the window's pen and closes an open text box.
    auto* box = new PaintTextDialog(&window, Qt::red);
    box->show();
    window.SetTextBox(box);
    window.OnBoradSwitchInit(QStringLiteral("board0"));
    EXPECT_EQ(window.TextBox(), nullptr);
    // The box is still read here, so the switch may close it but must not delete it before events
    // are processed.
    EXPECT_FALSE(box->isVisible());
}

TEST_F(ClassroomToMultiWidgetTest, MembersChangeOnTheUserInterfaceThread)
{
    ClassroomToMultiWidget& window = *window_;
    OnSdkThread([&] { window.onChannelUserJoined("5802", 4, 5802); });
    // Nothing changes until the user-interface thread takes it.
    EXPECT_TRUE(window.Members().Empty());
    Settle();
    EXPECT_TRUE(window.Members().Contains("5802"));

    // The account ends at its zero or at its length, whichever is first.
    OnSdkThread([&] { window.onChannelUserJoined("5803xyz", 4, 5803); });
    // With length 4, "5803xyz" gives 5803; with length 7, "5804\0zz" ends at its zero and gives
    // 5804.
    OnSdkThread([&] { window.onChannelUserJoined("5804\0zz", 7, 5804); });
    Settle();
    EXPECT_TRUE(window.Members().Contains("5803"));
    EXPECT_TRUE(window.Members().Contains("5804"));

    // Logged in before the user list arrives, so that the window knows its own id when a list that
    // names the own user too is read.
    OnSdkThread([&] { window.onLoginSuccess(5801, 3); });
    Settle();
    EXPECT_EQ(window.OwnSignallingId(), 5801u);
    // Arrays and not literals, because the callback takes char** and literals are constant.
    char own[] = "5801";
    char other[] = "5805";
    char* accounts[] = {own, other};
    uint32_t uids[] = {5801, 5805};
    OnSdkThread([&] { window.onChannelUserList(2, accounts, uids); });
    Settle();
    EXPECT_FALSE(window.Members().Contains("5801"));
    EXPECT_TRUE(window.Members().Contains("5805"));

    // 999 is not the uid that 5802 joined with, so the member is removed by account and the uid
    // does not matter.
    OnSdkThread([&] { window.onChannelUserLeaved("5802", 4, 999); });
    Settle();
    EXPECT_FALSE(window.Members().Contains("5802"));
    EXPECT_EQ(window.UserTabs()->tabText(0), QStringLiteral("成员(1/6)"));
    EXPECT_EQ(window.MemberList()->count(), 1);
}

TEST_F(ClassroomToMultiWidgetTest, ReceivedMessagesAreFiltered)
{
    RecordingWindow& window = *window_;
    QSignalSpy finish(&window, &ClassroomToMultiWidget::sigFinishClassMesssage);
    const std::string channel = kMultiChannel;
    // Plays a channel message from the SDK's thread. The sender's account is "x" each time, so
    // only the channel, the uid and the text differ between the calls.
    auto channel_text = [&](const std::string& name, uint32_t uid, const std::string& text) {
        OnSdkThread([&] {
            window.onMessageChannelReceive(name.data(), name.size(), "x", 1, uid, text.data(), text.size());
        });
    };

    // Before the login the own id is the stand-in id.
    channel_text(channel, ClassroomToMultiWidget::kNoSignallingId, "own before login");
    channel_text("sig-other", 5802, "other channel");
    channel_text(channel, 5802, "board");
    // From here on 5801 is the own id and its messages are dropped. kNoSignallingId then counts as
    // an ordinary sender, which is why its second message is read though its first was not. Of the
    // five messages sent, two remain.
    OnSdkThread([&] { window.onLoginSuccess(5801, 0); });
    channel_text(channel, 5801, "own");
    channel_text(channel, ClassroomToMultiWidget::kNoSignallingId, "stand-in id after login");
    Settle();
    EXPECT_EQ(window.Parsed(), (std::vector<std::string>{"board", "stand-in id after login"}));
    EXPECT_TRUE(window.ParsedOnUiThread());

    // Peer texts only from members.
    OnSdkThread([&] { window.onMessageInstantReceive("5802", 4, 5802, "00", 2); });
    Settle();
    EXPECT_EQ(finish.count(), 0);
    OnSdkThread([&] { window.onChannelUserJoined("5802", 4, 5802); });
    // Mixes Chinese and ASCII because the length counts bytes and not characters: in UTF-8 the two
    // Chinese characters take 6 bytes and " ok" takes 3, so 9 bytes must come out as 5 characters.
    const std::string agreed = "同意 ok";
    OnSdkThread([&] { window.onMessageInstantReceive("5802", 4, 5802, agreed.data(), agreed.size()); });
    Settle();
    ASSERT_EQ(finish.count(), 1);
    EXPECT_EQ(finish.at(0).at(0).toString(), QStringLiteral("同意 ok"));
}

TEST_F(ClassroomToMultiWidgetTest, WithoutTheSignallingSdkNothingIsSentOrLeft)
{
    EXPECT_EQ(window_->SignallingApi(), nullptr);
    window_->show();
    // There is no signalling object to log out of, so leaving has to cope with null. The second
    // call shows that leaving again changes nothing.
    window_->LeaveClassroom();
    window_->LeaveClassroom();
    EXPECT_FALSE(window_->isVisible());
}

// Two windows of one lesson on a private broker.
class ClassroomToMultiBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // Both members have to be known to the broker, for the signalling channel and for the
        // call, before a window tries to log in.
        ASSERT_TRUE(broker_->ProvisionLesson(kMultiChannel, kCall, {5811, 5812})) << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(broker_, nullptr);
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    }

    // video_uid: the member whose video the window's second frame shows.
    std::unique_ptr<RecordingWindow> Enter(uint32_t uid, uint32_t video_uid)
    {
        // The shared user is replaced first, because the window built below is to belong to uid.
        LogIn(uid, "member " + std::to_string(uid));
        ClassRoomModuleInfo classroom = MultiClassroom(uid);
        // The second frame follows the course's teacher, so each window gets the other's uid here:
        // 5811 watches 5812 and 5812 watches 5811.
        classroom.course_.channelTeacherId = video_uid;
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id = kMultiAppId;
        settings.broker_port = broker_->Port();
        settings.join_timeout = std::chrono::milliseconds(5000);
        settings.login_retry_time = std::chrono::milliseconds(5000);
        return std::make_unique<RecordingWindow>(classroom, nullptr, settings);
    }

    static test::MosquittoBroker* broker_;
};

test::MosquittoBroker* ClassroomToMultiBrokerTest::broker_ = nullptr;

TEST_F(ClassroomToMultiBrokerTest, TwoWindowsSeeEachOtherJoinTalkAndLeave)
{
    auto first = Enter(5811, 5812);
    // The first must be logged in before the second is built. Otherwise it might find the second
    // in its user list and never hear it join, which is what this test is after.
    ASSERT_TRUE(test::WaitUntil([&] { return first->OwnSignallingId() == 5811u; }, 8000));
    QWidget* second_video = first->VideoFrame(1);
    // Hidden and without a style, so that the frame appearing, and later its background picture,
    // can only come from the second member's call.
    second_video->hide();
    second_video->setStyleSheet(QString());
    auto second = Enter(5812, 5811);
    // The first hears the second join; the second finds the first in the
    // user list, without itself.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return first->Members().Contains("5812") && second->Members().Contains("5811"); }, 8000));
    EXPECT_EQ(first->Members().Entries().at("5812"), 5812u);
    EXPECT_FALSE(second->Members().Contains("5812"));
    EXPECT_EQ(second->Members().Size(), 1u);
    // The second's call came in with its channel key: its video frame shows.
    ASSERT_TRUE(test::WaitUntil([&] { return !second_video->isHidden(); }, 8000));

    // A board message reaches the other window's reader, not the sender's.
    const std::string board = "{\"methodtype\":\"08\"}";
    const std::string channel = kMultiChannel;
    // The last two arguments are the message's id and its length: "clear_draw_message" has 18
    // characters.
    second->SignallingApi()->MessageChannelSend(channel.data(), channel.size(), board.data(), board.size(),
                                                "clear_draw_message", 18);
    // Before it came the second's board size, sent when it logged in.
    ASSERT_TRUE(test::WaitUntil([&] { return first->Parsed().size() == 2; }, 8000));
    // Only the type is compared, because the rest of this message depends on the board's size and
    // so on the screen.
    EXPECT_NE(first->Parsed().front().find("\"methodtype\":\"12\""), std::string::npos);
    EXPECT_EQ(first->Parsed().back(), board);
    EXPECT_TRUE(first->ParsedOnUiThread());

    // A peer text from a member (a finish request: the first is asked).
    test::ScopedModalAnswerer refuse(
        [](QObject* dialog) { return test::Click(test::AsBox(dialog), QMessageBox::No); });
    QSignalSpy finish(first.get(), &ClassroomToMultiWidget::sigFinishClassMesssage);
    // Both windows run in this thread and the request opens a modal question in the first, so the
    // answerer above has to exist before events are processed. Each text is followed by its
    // length: 4 for "5811" and 2 for "00".
    second->SignallingApi()->MessageInstantSend("5811", 4, 5811, "00", 2, "00", 2);
    ASSERT_TRUE(test::WaitUntil([&] { return finish.count() == 1; }, 8000));
    EXPECT_EQ(finish.at(0).at(0).toString(), QStringLiteral("00"));
    EXPECT_EQ(refuse.count(), 1);
    // The second's own board message went to the channel too, and must not come back to its
    // reader.
    EXPECT_TRUE(second->Parsed().empty());

    // The second leaves: the first sees it go; leaving twice is harmless.
    second->show();
    second->LeaveClassroom();
    EXPECT_FALSE(second->isVisible());
    // Leaving the channel and leaving the call reach the first window separately and in no fixed
    // order, so each has a wait of its own.
    ASSERT_TRUE(test::WaitUntil([&] { return !first->Members().Contains("5812"); }, 8000));
    // The style was emptied at the start, so any text in it now was set when the second left the
    // call.
    ASSERT_TRUE(test::WaitUntil([&] { return !second_video->styleSheet().isEmpty(); }, 8000));
    EXPECT_TRUE(second_video->styleSheet().contains(QStringLiteral("/default/video/bk_video.png")));
    second->LeaveClassroom();
    second.reset();
    // Empty and not merely without 5812: the first never lists itself, and destroying the second
    // window must not bring its entry back.
    EXPECT_TRUE(first->Members().Empty());
}

}  // namespace
}  // namespace velqo
