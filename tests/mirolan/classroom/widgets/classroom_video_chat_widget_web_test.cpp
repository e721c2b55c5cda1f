// The video and chat side panel: tiles added, renamed, removed and made
// speaker by uid; participant states; the camera and microphone relays;
// the chat. The panel holds the chat page, so these run with a display.
#include "libuiparts/label.h"
#include "mirolan/board/text_edit_ex.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget_ex.h"
#include "mirolan/classroom/widgets/user_widget.h"
#include "mirolan/classroom/widgets/video_play_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"
#include "tests/mirolan/classroom/widgets/chat_page_probe.h"
#include "tests/mirolan/classroom/local_uid.h"

#include <QLabel>
#include <QLayout>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace velqo::test {
namespace {

// Exercises the side panel that joins participants' video with the chat, in two forms.
// SidePanelTest covers ClassroomVideoChatWidgetEx, where a uid has a tile and possibly a member
// strip as well; StripPanelTest covers its base class, which has name strips and one shared pair
// of video views. Calls address participants by uid, with 0 standing for nobody, and state set
// through the panel is read back from the widgets. InitUI has to run before users are added.
// Clicks travel the other way, from a tile's buttons to the panel's signals.
constexpr uint kVideoChatLocalUid = 10;

// Each test gets a fresh panel, shown so that isVisible can be checked on its children. The local
// uid is set before the interface is built and reset to 0 afterwards, as it is shared with other
// tests.
class SidePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SetLocalAgoraUid(kVideoChatLocalUid);
        panel_.InitUI();
        panel_.resize(327, 700);
        panel_.show();
    }
    void TearDown() override { test::SetLocalAgoraUid(0); }

    UserWidget* Tile(uint uid) { return panel_.GetTile(uid); }
    // Brings a participant online with both toggles usable.
    UserWidget* OnlineTile(uint uid)
    {
        // A new tile starts offline with its camera button disabled, and clicking a disabled
        // button has no effect. Tests that click therefore come through here first.
        panel_.AddUser(QStringLiteral("n"), QStringLiteral("学生"), uid);
        panel_.SetUserOnlineState(uid, 1);
        panel_.SetCameraEnable(uid, true);
        panel_.SetMicphoneEnable(uid, true);
        return Tile(uid);
    }

    ClassroomVideoChatWidgetEx panel_;
};

TEST_F(SidePanelTest, AddRemoveSpeakerAndRepeatedAddsByUid)
{
    enum Op { kAdd, kRemove, kSpeaker, kAudience, kRemoveAudience };
    // Each step runs on the state left by the one before. Adding and removing return the uid, or 0
    // if nothing was done, while SetSpeaker returns the previous speaker's uid. The order and the
    // speaker are those expected after the step, where speaker 0 means none.
    const struct {
        Op op;
        const char* name;
        const char* role;
        uint uid;
        uint returned;
        QList<uint> order;
        uint speaker;
    } steps[] = {
        {kAdd, "王", "老师", 10, 10, {10}, 0},
        {kAdd, "李", "学生", 20, 20, {10, 20}, 0},
        {kAdd, "李雷", "学生", 20, 20, {10, 20}, 0},     // renamed in place
        {kAdd, "零", "学生", 0, 0, {10, 20}, 0},         // uid 0 names nobody
        {kSpeaker, "王", "老师", 10, 0, {10, 20}, 10},   // no speaker yet: stays in place
        {kSpeaker, "王", "老师", 10, 10, {20, 10}, 10},  // same speaker: a fresh tile at the end
        {kSpeaker, "李雷", "学生", 20, 10, {20}, 20},    // the old speaker's tile goes
        {kAdd, "王", "老师", 10, 10, {20, 10}, 20},
        {kRemove, "", "", 20, 20, {10}, 0},  // removing the speaker clears it
        {kRemove, "", "", 20, 0, {10}, 0},   // a second removal finds nothing
        {kSpeaker, "", "", 0, 0, {10}, 0},
        {kRemove, "", "", 0, 0, {10}, 0},
        {kAudience, "赵", "家长", 40, 40, {10, 40}, 0},
        {kRemoveAudience, "", "", 40, 40, {10}, 0},
        {kRemoveAudience, "", "", 40, 0, {10}, 0},
    };
    int step = 0;
    for (const auto& s : steps) {
        const QString name = QString::fromUtf8(s.name);
        const QString role = QString::fromUtf8(s.role);
        // Taken before the operation, because a removed tile can no longer be looked up by uid.
        // The pointer clears itself on deletion, and as no events are processed before the check,
        // the tile has to be deleted directly and not deferred.
        QPointer<UserWidget> before = Tile(s.uid);
        uint returned = 0;
        switch (s.op) {
            case kAdd:
                returned = panel_.AddUser(name, role, s.uid);
                break;
            case kRemove:
                returned = panel_.RemoveUser(s.uid);
                break;
            case kSpeaker:
                returned = panel_.SetSpeaker(name, role, s.uid);
                break;
            case kAudience:
                returned = panel_.AddAudience(name, role, s.uid);
                break;
            case kRemoveAudience:
                returned = panel_.RemoveAudience(s.uid);
                break;
        }
        EXPECT_EQ(returned, s.returned) << "step " << step;
        EXPECT_EQ(panel_.GetTileOrder(), s.order) << "step " << step;
        EXPECT_EQ(panel_.GetSpeakerId(), s.speaker) << "step " << step;
        // A tile that left is gone for good, at once.
        if ((s.op == kRemove || s.op == kRemoveAudience) && s.returned != 0) {
            EXPECT_TRUE(before.isNull()) << "step " << step;
        }
        ++step;
    }
    // Tile 10 was dropped when uid 20 became speaker and then added again, so this reads the label
    // of the recreated tile.
    EXPECT_EQ(Tile(10)->GetVideoUserWidget()->GetNameLabel()->text(), QStringLiteral("老师: 王"));
}

TEST_F(SidePanelTest, RenamingKeepsTheTileAndTakesRoleThenName)
{
    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    QPointer<UserWidget> tile = Tile(20);
    panel_.AddUser(QStringLiteral("李雷"), QStringLiteral("家长"), 20);
    // Adding a known uid updates its tile instead of creating another, so pointers to it and its
    // place in the order stay valid. The label puts the role first, although the name is the first
    // argument.
    EXPECT_EQ(Tile(20), tile.data());
    EXPECT_EQ(tile->GetVideoUserWidget()->GetNameLabel()->text(), QStringLiteral("家长: 李雷"));
    EXPECT_EQ(tile->GetRole(), QStringLiteral("家长"));
}

// The message handler is a plain function pointer, so the lambda given to it cannot capture
// anything. This global is how it reaches the test's local list.
QStringList* g_debug_lines = nullptr;

// The last tile of a participant who is not a teacher is the audience tile;
// its removal is reported as such, a teacher's is not.
TEST_F(SidePanelTest, OnlyNonTeacherTilesCountAsAudience)
{
    QStringList lines;
    // Must point at the list before the handler is installed, since the handler uses it without a
    // null check.
    g_debug_lines = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Other messages are dropped while the handler is in place, so unrelated output cannot
            // upset the comparison.
            if (text.startsWith(QLatin1String("remove ")))
                g_debug_lines->append(text);
        });
    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    panel_.AddUser(QStringLiteral("王"), QStringLiteral("老师"), 10);
    panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10);
    panel_.RemoveUser(10);
    panel_.RemoveUser(20);
    // The old handler comes back before the pointer is cleared; in the opposite order, a "remove"
    // message in between would go through a null pointer.
    qInstallMessageHandler(previous);
    g_debug_lines = nullptr;
    // Uid 10 is removed as the speaker and, being a teacher, gets no audience message. Uid 20 was
    // never speaker and gives the audience one.
    EXPECT_EQ(lines.join('|').toStdString(), "remove speaker : 10|remove audience : 20");
}

TEST_F(SidePanelTest, SpeakerOfAnAudienceTileKeepsItInPlace)
{
    // SetSpeaker creates a tile by itself when the uid has none, so no AddUser is needed for 10.
    panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10);
    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    panel_.AddUser(QStringLiteral("赵"), QStringLiteral("学生"), 30);
    QPointer<UserWidget> audience = Tile(20);
    EXPECT_EQ(panel_.SetSpeaker(QStringLiteral("李"), QStringLiteral("学生"), 20), 10u);
    // The existing tile is promoted, not rebuilt, so it keeps its object and its place. The former
    // speaker's tile is removed, which leaves 20 and 30.
    EXPECT_EQ(Tile(20), audience.data());
    EXPECT_EQ(panel_.GetTileOrder(), (QList<uint>{20, 30}));
    EXPECT_EQ(panel_.GetSpeakerId(), 20u);
}

TEST_F(SidePanelTest, NewTilesStartOfflineAndFreshAfterASpeakerChange)
{
    OnlineTile(10);
    panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10);
    panel_.SetUserCameraOpenState(10, true);
    // Naming the same speaker again replaces the tile. The online state, the enabled buttons and
    // the open camera set above belonged to the old one, so the new tile starts from the defaults
    // and needs those reports again.
    panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10);
    VideoUserWidget* strip = Tile(10)->GetVideoUserWidget();
    EXPECT_EQ(strip->GetStateLabel()->text(), QStringLiteral("(离线)"));
    EXPECT_FALSE(strip->GetCameraButton()->isEnabled());
    EXPECT_FALSE(panel_.GetUserCameraOpenState(10));
}

TEST_F(SidePanelTest, UnknownUidsAnswerClosedAndNoWindow)
{
    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    // Covers 0, which names nobody, and 99, which was never added. Both get the same answers:
    // closed by the user, not open, and no window.
    for (uint uid : {0u, 99u}) {
        EXPECT_TRUE(panel_.IsCameraClosedByUser(uid));
        EXPECT_TRUE(panel_.IsMicphoneClosedByUser(uid));
        EXPECT_FALSE(panel_.GetUserCameraOpenState(uid));
        EXPECT_FALSE(panel_.GetUserMicphoneOpenState(uid));
        EXPECT_EQ(panel_.GetMainVideoWindowId(uid), WId(0));
        EXPECT_EQ(panel_.GetSubVideoWindowId(uid), WId(0));
        // Setters for nobody change nothing and do not fail.
        panel_.SetUserOnlineState(uid, 1);
        panel_.SetUserCameraOpenState(uid, true);
        panel_.SetUserMicphoneOpenState(uid, true);
        panel_.SetUserInkboardState(uid, 1);
        panel_.SetCameraEnable(uid, true);
        panel_.RefreshUser(uid);
    }
    // A known participant who has closed nothing answers false, so a true for an unknown uid is
    // the fallback and not the normal starting value.
    EXPECT_FALSE(panel_.IsCameraClosedByUser(20));
    const WId window = panel_.GetMainVideoWindowId(20);
    EXPECT_NE(window, WId(0));
    EXPECT_EQ(window, Tile(20)->GetVideoWidget()->GetVideoLabel()->winId());
    // A tile has a single video surface, so the main and the sub window of a uid are the same
    // handle here, unlike in the base panel with its pair of views.
    EXPECT_EQ(panel_.GetSubVideoWindowId(20), window);
}

TEST_F(SidePanelTest, CameraStaysClosedWhileTheUserClosedIt)
{
    UserWidget* tile = OnlineTile(20);
    QPushButton* camera = tile->GetVideoUserWidget()->GetCameraButton();
    Label* surface = tile->GetVideoWidget()->GetVideoLabel();
    panel_.SetUserCameraOpenState(20, true);
    EXPECT_TRUE(camera->isChecked());
    EXPECT_FALSE(surface->isHidden());
    EXPECT_TRUE(panel_.GetUserCameraOpenState(20));

    camera->click();  // the user closes it
    EXPECT_TRUE(panel_.IsCameraClosedByUser(20));
    // Reporting the camera as open does not override the user's choice: the button stays unchecked
    // and the surface hidden until the user clicks again.
    panel_.SetUserCameraOpenState(20, true);
    EXPECT_FALSE(camera->isChecked());
    EXPECT_TRUE(surface->isHidden());

    camera->click();  // and opens it again
    // After the second click the user's block is lifted, and the same report takes effect again.
    panel_.SetUserCameraOpenState(20, true);
    EXPECT_TRUE(camera->isChecked());
    EXPECT_FALSE(surface->isHidden());

    QPushButton* micphone = tile->GetVideoUserWidget()->GetMicphoneButton();
    panel_.SetUserMicphoneOpenState(20, true);
    EXPECT_TRUE(panel_.GetUserMicphoneOpenState(20));
    micphone->click();
    // The microphone follows the same rule: once closed by a click, a report that it is open
    // leaves the button unchecked.
    panel_.SetUserMicphoneOpenState(20, true);
    EXPECT_FALSE(micphone->isChecked());
}

TEST_F(SidePanelTest, ClicksLeaveThePanelWithTheTilesUid)
{
    OnlineTile(20);
    OnlineTile(30);
    QSignalSpy camera(&panel_, &ClassroomVideoChatWidget::SigOpenCamera);
    QSignalSpy micphone(&panel_, &ClassroomVideoChatWidget::SigOpenMicphone);
    // The camera starts closed, so this click asks to open it. The signal carries uid 30 and true,
    // and the tile shows its own surface without waiting for a report.
    Tile(30)->GetVideoUserWidget()->GetCameraButton()->click();
    Tile(20)->GetVideoUserWidget()->GetMicphoneButton()->click();
    ASSERT_EQ(camera.count(), 1);
    EXPECT_EQ(camera.at(0).at(0).toUInt(), 30u);
    EXPECT_TRUE(camera.at(0).at(1).toBool());
    EXPECT_FALSE(Tile(30)->GetVideoWidget()->GetVideoLabel()->isHidden());
    ASSERT_EQ(micphone.count(), 1);
    EXPECT_EQ(micphone.at(0).at(0).toUInt(), 20u);
    EXPECT_TRUE(micphone.at(0).at(1).toBool());

    // Called from elsewhere, the camera relay has no tile to speak for.
    panel_.OnUserEnableCamera(30, false);
    EXPECT_EQ(camera.count(), 1);
}

TEST_F(SidePanelTest, OnlineStateChangesThePictureExceptOnTheOwnTile)
{
    panel_.AddUser(QStringLiteral("me"), QStringLiteral("老师"), kVideoChatLocalUid);
    panel_.AddUser(QStringLiteral("you"), QStringLiteral("学生"), 20);
    VideoWidget* own = Tile(kVideoChatLocalUid)->GetVideoWidget();
    VideoWidget* other = Tile(20)->GetVideoWidget();
    // The own tile starts with the no-signal picture, the others with the default one.
    EXPECT_TRUE(own->styleSheet().contains("video_no_signal.png"));
    EXPECT_TRUE(other->styleSheet().contains("video_default.png"));

    panel_.SetUserOnlineState(20, 1);
    EXPECT_TRUE(other->styleSheet().contains("video_no_signal.png"));
    EXPECT_FALSE(other->styleSheet().contains("video_default.png"));
    // State 1 is online; 2 takes the tile back to the default picture and the offline text.
    panel_.SetUserOnlineState(20, 2);
    EXPECT_TRUE(other->styleSheet().contains("video_default.png"));
    EXPECT_EQ(Tile(20)->GetVideoUserWidget()->GetStateLabel()->text(), QStringLiteral("(离线)"));

    // State 0 also reads as offline. On the own tile only the text changes, and the no-signal
    // picture stays.
    panel_.SetUserOnlineState(kVideoChatLocalUid, 0);
    EXPECT_EQ(Tile(kVideoChatLocalUid)->GetVideoUserWidget()->GetStateLabel()->text(),
              QStringLiteral("(离线)"));
    EXPECT_TRUE(own->styleSheet().contains("video_no_signal.png"));
    EXPECT_FALSE(own->styleSheet().contains("video_default.png"));
}

TEST_F(SidePanelTest, PenPadAndToggleEnables)
{
    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    panel_.SetUserOnlineState(20, 1);
    VideoUserWidget* strip = Tile(20)->GetVideoUserWidget();
    // For the pen pad, state 1 enables the button and 2 disables it.
    panel_.SetUserInkboardState(20, 1);
    EXPECT_TRUE(strip->GetInkboardButton()->isEnabled());
    panel_.SetUserInkboardState(20, 2);
    EXPECT_FALSE(strip->GetInkboardButton()->isEnabled());
    panel_.SetCameraEnable(20, true);
    panel_.SetMicphoneEnable(20, true);
    EXPECT_TRUE(strip->GetCameraButton()->isEnabled());
    EXPECT_TRUE(strip->GetMicphoneButton()->isEnabled());
}

TEST_F(SidePanelTest, ChatCanBeSwitchedOff)
{
    ChatWidget* chat = panel_.GetChatWidget();
    // Switching the chat off disables the widget and also hides the input box, the send button and
    // the emoji row; switching it on restores each of them.
    panel_.SetChatEnable(false);
    EXPECT_FALSE(chat->isEnabled());
    EXPECT_FALSE(chat->GetSendButton()->isVisible());
    EXPECT_FALSE(chat->GetInputEdit()->isVisible());
    EXPECT_FALSE(chat->GetEmojFrame()->isVisible());
    panel_.SetChatEnable(true);
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_TRUE(chat->GetSendButton()->isVisible());
    EXPECT_TRUE(chat->GetInputEdit()->isVisible());
    EXPECT_TRUE(chat->GetEmojFrame()->isVisible());
}

TEST_F(SidePanelTest, ChatTextLeavesAndLinesArriveThroughThePanel)
{
    QSignalSpy sent(&panel_, &ClassroomVideoChatWidget::SigSendChatMessage);
    ChatWidget* chat = panel_.GetChatWidget();
    chat->GetInputEdit()->setPlainText(QStringLiteral("你好"));
    chat->GetSendButton()->click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("你好"));

    // The chat's default page is looked up beside the test program, so the installed one has to be
    // loaded before lines can be read back.
    ASSERT_TRUE(LoadInstalledChatPage(*chat));
    panel_.OnNewChatMessage(20, QStringLiteral("李"), QStringLiteral(R"({"role":1,"msg":"<b>在</b>"})"));
    ASSERT_TRUE(WaitChatLines(*chat, 1));
    // The markup in the message must appear as plain characters, which textContent returns
    // unchanged.
    EXPECT_EQ(EvalInChatPage(*chat, QStringLiteral("document.querySelector('#chat .message').textContent"))
                  .toString(),
              QStringLiteral("<b>在</b>"));
}

// A staff window's member strips: a column of their own under the tiles,
// kept current by the same online reports, untouched by the speaker's
// tile coming and going, gone with ClearUsers.
TEST_F(SidePanelTest, MemberStripsLiveBesideTheTiles)
{
    EXPECT_FALSE(panel_.GetStripFrame()->isVisible()) << "no strips, no column";
    QPointer<TAUserWidget> teacher = new TAUserWidget(&panel_);
    teacher->SetUid(10);
    teacher->SetRole(QStringLiteral("老师"));
    QPointer<TAUserWidget> student = new TAUserWidget(&panel_);
    student->SetUid(20);
    student->SetRole(QStringLiteral("学生"));
    // The student goes in first and the teacher second, yet the order below is 10, 20: a teacher's
    // strip is placed in front.
    EXPECT_EQ(panel_.AddUser(student.data()), 20u);
    EXPECT_EQ(panel_.AddUser(teacher.data()), 10u);
    EXPECT_EQ(panel_.GetStripOrder(), (QList<uint>{10, 20})) << "the teacher's strip leads";
    EXPECT_TRUE(panel_.GetStripFrame()->isVisible());
    EXPECT_TRUE(student->isVisible());

    // Uid 20 has a strip but no tile at this point, so the online report must reach strips on
    // their own. It enables the strip and its settings button.
    panel_.SetUserOnlineState(20, 1);
    EXPECT_TRUE(student->isEnabled());
    EXPECT_TRUE(student->GetSettingButton()->isEnabled());
    // The speaker's tile is made and replaced; the strips stay.
    panel_.SetSpeaker(QStringLiteral("李"), QStringLiteral("学生"), 20);
    panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10);
    // Making 10 the speaker removed the tile of 20, the speaker before. The strip of 20 remains,
    // because tiles and strips are kept separately.
    EXPECT_EQ(panel_.GetTileOrder(), QList<uint>{10});
    EXPECT_EQ(panel_.GetStripOrder(), (QList<uint>{10, 20}));
    panel_.SetUserOnlineState(20, 2);
    EXPECT_FALSE(student->isEnabled());
    EXPECT_FALSE(student->GetSettingButton()->isEnabled());

    panel_.ClearUsers();
    EXPECT_TRUE(panel_.GetStripOrder().isEmpty());
    // The pointers are null without any events being processed, so the strips are deleted at once.
    // Callers must not use a strip after ClearUsers.
    EXPECT_TRUE(teacher.isNull() && student.isNull()) << "the panel owned them";
    EXPECT_FALSE(panel_.GetStripFrame()->isVisible());
    // Only the strips are cleared; the speaker's tile survives.
    EXPECT_EQ(panel_.GetTileOrder(), QList<uint>{10});
}

TEST_F(SidePanelTest, WindowStateAndShowSelfChangeNothingVisible)
{
    panel_.AddUser(QStringLiteral("me"), QStringLiteral("老师"), kVideoChatLocalUid);
    panel_.SetUserCameraOpenState(kVideoChatLocalUid, true);
    panel_.ShowSelf(false);
    panel_.OnWindowState(Qt::WindowMinimized);
    panel_.ShowSelf(true);
    // Neither hiding the own picture nor a minimized window state closes the surface opened above.
    EXPECT_FALSE(Tile(kVideoChatLocalUid)->GetVideoWidget()->GetVideoLabel()->isHidden());
    panel_.ClearUsers();
    // Despite its name, ClearUsers leaves tiles in place in this panel, so the own tile is still
    // listed.
    EXPECT_EQ(panel_.GetTileOrder(), QList<uint>{kVideoChatLocalUid});
}

TEST(SidePanelShape, TeacherPanelDiffersByItsLeftMarginOnly)
{
    ClassroomVideoChatWidgetEx student;
    TeacherClassroomVideoChatWidget teacher;
    // Before InitUI there is no layout and no chat widget, and AddUser refuses with 0 instead of
    // creating a tile.
    EXPECT_EQ(student.layout(), nullptr);
    EXPECT_EQ(student.GetChatWidget(), nullptr);
    EXPECT_EQ(student.AddUser(QStringLiteral("n"), QStringLiteral("r"), 5), 0u);
    student.InitUI();
    teacher.InitUI();
    // The cast gives both list elements the same pointer type, which the braced list needs for its
    // type to be deduced.
    for (ClassroomVideoChatWidgetEx* panel : {&student, static_cast<ClassroomVideoChatWidgetEx*>(&teacher)}) {
        EXPECT_EQ(panel->width(), 327);
        EXPECT_EQ(panel->styleSheet(), "background:#ffffff;");
        QWidget* frame = panel->layout()->itemAt(0)->widget();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->objectName(), "VideoChatFrame");
        // The frame's layout has a fixed order: tiles at index 0, member strips at 1 and the chat
        // at 2.
        EXPECT_EQ(frame->layout()->itemAt(0)->widget()->objectName(), "UserInfoFrame");
        // The member column, hidden while no staff window fills it.
        EXPECT_EQ(frame->layout()->itemAt(1)->widget(), panel->GetStripFrame());
        EXPECT_TRUE(panel->GetStripFrame()->isHidden());
        EXPECT_EQ(frame->layout()->itemAt(2)->widget(), panel->GetChatWidget());
    }
    // The student panel leaves 1 pixel free on the left, the teacher's none.
    EXPECT_EQ(student.layout()->itemAt(0)->widget()->layout()->contentsMargins(), QMargins(1, 0, 0, 0));
    EXPECT_EQ(teacher.layout()->itemAt(0)->widget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

// Lists what a class declares itself, beginning after its inherited methods. For the derived panel
// this leaves out the base panel's entries.
QStringList OwnMethods(const QMetaObject* meta)
{
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    return methods;
}

TEST(SidePanelShape, SignalsAndSlotsInTheirOrder)
{
    EXPECT_EQ(
        OwnMethods(&ClassroomVideoChatWidget::staticMetaObject),
        (QStringList{"SigOpenCamera(uint,bool)", "SigOpenMicphone(uint,bool)", "SigSendChatMessage(QString)",
                     "OnNewChatMessage(uint,QString,QString)", "OnUserEnableCamera(bool)",
                     "OnUserEnableMicphone(bool)", "SetUserInkboardState(uint,int)",
                     "SetUserOnlineState(uint,int)", "SetUserCameraOpenState(uint,bool)",
                     "SetUserMicphoneOpenState(uint,bool)", "SetChatEnable(bool)", "OnMinimizeWidget()",
                     "OnShowWidget()", "ShowSelf(bool)", "OnWindowState(Qt::WindowStates)"}));
    // The derived panel declares many of the base slots again, so they appear under its own
    // indices as well. Its camera and microphone relays take a uid and a bool, where those of the
    // base take only the bool.
    EXPECT_EQ(OwnMethods(&ClassroomVideoChatWidgetEx::staticMetaObject),
              (QStringList{"SetUserInkboardState(uint,int)", "SetUserOnlineState(uint,int)",
                           "SetUserCameraOpenState(uint,bool)", "SetUserMicphoneOpenState(uint,bool)",
                           "OnUserEnableCamera(uint,bool)", "OnUserEnableMicphone(uint,bool)",
                           "SetChatEnable(bool)", "OnMinimizeWidget()", "OnShowWidget()", "ShowSelf(bool)",
                           "OnWindowState(Qt::WindowStates)"}));
    EXPECT_TRUE(OwnMethods(&TeacherClassroomVideoChatWidget::staticMetaObject).isEmpty());
}

// The base panel: a video pair and one name strip per participant.
class StripPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_.InitUI();
        panel_.show();
    }
    // Reads the uids from the layout, so the result is the order on screen. The strips' frame is
    // found by object name below the chat's parent, and items that are not strips, such as
    // spacers, are skipped by the cast.
    QList<uint> StripOrder()
    {
        QList<uint> order;
        QLayout* strips =
            panel_.GetChatWidget()->parentWidget()->findChild<QWidget*>("UserInfoFrame")->layout();
        for (int i = 0; i < strips->count(); ++i)
            if (auto* strip = qobject_cast<VideoUserWidget*>(strips->itemAt(i)->widget()))
                order << strip->GetUid();
        return order;
    }
    ClassroomVideoChatWidget panel_;
};

TEST_F(StripPanelTest, TeachersGoOnTopAndAUidHasOneStrip)
{
    EXPECT_EQ(panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20), 20u);
    EXPECT_EQ(panel_.AddUser(QStringLiteral("王"), QStringLiteral("老师"), 10), 10u);
    EXPECT_EQ(panel_.AddUser(QStringLiteral("赵"), QStringLiteral("学生"), 30), 30u);
    // The teacher was added second but moves to the top, while students follow in the order of
    // their arrival.
    EXPECT_EQ(StripOrder(), (QList<uint>{10, 20, 30}));
    EXPECT_EQ(panel_.GetUserWidget(20)->size(), QSize(307, 17));
    EXPECT_EQ(panel_.AddUser(nullptr), 0u);

    // Carries uid 20 like the strip already there, so adding it replaces that strip instead of
    // giving the uid a second one.
    VideoUserWidget* replacement = new VideoUserWidget(QStringLiteral("新"), QStringLiteral("学生"), 1, 20);
    QPointer<VideoUserWidget> old = panel_.GetUserWidget(20);
    EXPECT_EQ(panel_.AddUser(replacement), 20u);
    EXPECT_EQ(panel_.GetUserWidget(20), replacement);
    // The replaced strip is hidden and taken out of the layout but not deleted, so the test
    // deletes it below. The new strip goes to the end and does not inherit the old place.
    EXPECT_FALSE(old.isNull());
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(StripOrder(), (QList<uint>{10, 30, 20}));
    delete old.data();

    EXPECT_EQ(panel_.SetSpeaker(QStringLiteral("王"), QStringLiteral("老师"), 10), 0u);
    // Returns 10, the speaker before, and adds a strip for the unknown uid 40. The former speaker
    // keeps the strip, unlike the tile in the derived panel.
    EXPECT_EQ(panel_.SetSpeaker(QStringLiteral("孙"), QStringLiteral("学生"), 40), 10u);
    EXPECT_EQ(StripOrder(), (QList<uint>{10, 30, 20, 40}));
    EXPECT_EQ(panel_.RemoveUser(40), 40u);
    // Removing the speaker's strip also resets the speaker to 0.
    EXPECT_EQ(panel_.GetSpeakerId(), 0u);
    EXPECT_EQ(panel_.RemoveUser(40), 0u);
    panel_.ClearUsers();
    EXPECT_TRUE(StripOrder().isEmpty());
}

TEST_F(StripPanelTest, ThePairGivesRenderWindowsAndFollowsTheStrips)
{
    VideoPlayWidgetEx* pair = panel_.GetVideoPair();
    // Asking for a window also assigns the uid to that view, as the GetUid checks below show. The
    // call is therefore more than a query: a later call with another uid may change whom the view
    // belongs to.
    EXPECT_EQ(panel_.GetMainVideoWindowId(10), pair->GetMainWindowId());
    EXPECT_EQ(panel_.GetSubVideoWindowId(20), pair->GetSubWindowId());
    EXPECT_EQ(pair->GetMainView()->GetUid(), 10u);
    EXPECT_EQ(pair->GetSubView()->GetUid(), 20u);

    panel_.AddUser(QStringLiteral("李"), QStringLiteral("学生"), 20);
    panel_.SetUserOnlineState(20, 1);
    panel_.SetCameraEnable(20, true);
    // The sub view belongs to uid 20 since the call above, so opening that camera shows the sub
    // view's surface.
    panel_.SetUserCameraOpenState(20, true);
    EXPECT_TRUE(pair->GetSubView()->GetVideoLabel()->isVisible());
    QSignalSpy camera(&panel_, &ClassroomVideoChatWidget::SigOpenCamera);
    // The camera is open, so the click closes it: the signal carries false, and the shared sub
    // view hides its surface together with the strip's button.
    panel_.GetUserWidget(20)->GetCameraButton()->click();
    ASSERT_EQ(camera.count(), 1);
    EXPECT_EQ(camera.at(0).at(0).toUInt(), 20u);
    EXPECT_FALSE(camera.at(0).at(1).toBool());
    EXPECT_FALSE(pair->GetSubView()->GetVideoLabel()->isVisible());

    panel_.SetMainVideoBackgroundColor(QStringLiteral("#abcdef"));
    EXPECT_TRUE(pair->GetMainView()->styleSheet().contains("#abcdef"));
}

}  // namespace
}  // namespace velqo::test
