// The teacher, student and technical-support presenters, one lesson at a
// time, against scripted peers: bare MQTT clients that speak the classroom
// wire through a private broker. The audio/video engine is the real one on
// the standard test devices, so the teacher's recording writes a real file.
#include "libbedrock/board_data_dao.h"
#include "libbedrock/storage_alarm.h"
#include "libuiparts/label.h"
#include "libuiparts/message_widget.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mediacall/av_call_engine.h"
#include "mediacall/av_call_engine_callback.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/text_edit_ex.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/chatcallback.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget_ex.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/classroom/lesson/student_classroom_presenter.h"
#include "mirolan/classroom/lesson/student_classroom_widget.h"
#include "mirolan/classroom/lesson/teacher_classroom_presenter.h"
#include "mirolan/classroom/lesson/teacher_classroom_widget.h"
#include "mirolan/classroom/lesson/technical_support_classroom_presenter.h"
#include "mirolan/classroom/lesson/technical_support_classroom_widget.h"
#include "mirolan/classroom/widgets/user_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/support/remote_device_adjust_widget.h"
#include "mirolan/support/remote_device_info_widget.h"
#include "mirolan/support/remote_device_main_widget.h"
#include "mirolan/support/remote_device_widget.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"
#include "platform/rtcsdk/call_topics.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velqo {
namespace {

namespace topics = sigsdk::topics;

constexpr uint kTeacher = 100;
constexpr uint kStudent = 200;
constexpr uint kMonitor = 300;
constexpr uint kAdviser = 400;
constexpr uint kSupport = 500;
constexpr uint kParent = 600;
const char kCourse[] = "course-48";
const char kCall[] = "av-lesson-41";

// The teacher's window, keeping the speaker tile and the tools switch.
class TeacherView : public TeacherClassroomWidget {
public:
    void SetSpeaker(QString name, QString role, uint uid) override
    {
        speaker_tiles.append({uid, role});
        speaker_ = uid;
        TeacherClassroomWidget::SetSpeaker(name, role, uid);
    }
    uint GetSpeakerId() override { return speaker_; }
    void ShowTitleBarButtons(bool show) override
    {
        tools_on = show;
        TeacherClassroomWidget::ShowTitleBarButtons(show);
    }
    QList<QPair<uint, QString>> speaker_tiles;
    bool tools_on = false;

private:
    uint speaker_ = 0;
};

// Technical support's window, keeping the tools switch.
class SupportView : public TechnicalSupportClassroomWidget {
public:
    void ShowTitleBarButtons(bool show) override
    {
        tools_on = show;
        TechnicalSupportClassroomWidget::ShowTitleBarButtons(show);
    }
    bool tools_on = false;
};

// One broker for every lesson of this file: the process's audio/video
// engine keeps the broker address it was first made with.
class LessonBroker : public ::testing::Environment {
public:
    static test::MosquittoBroker* Get() { return broker_; }

    void SetUp() override
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->ProvisionLesson(test::kLessonChannel, kCall,
                                             {kTeacher, kStudent, kMonitor, kAdviser, kSupport, kParent}))
            << broker_->Error();
        ::setenv("MIROLAN_RTC_BROKER", broker_->Address().c_str(), 1);
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    }
    void TearDown() override
    {
        ::unsetenv("MIROLAN_RTC_BROKER");
        delete broker_;
        broker_ = nullptr;
    }

private:
    static test::MosquittoBroker* broker_;
};

test::MosquittoBroker* LessonBroker::broker_ = nullptr;
::testing::Environment* const kLessonBroker = ::testing::AddGlobalTestEnvironment(new LessonBroker);

class RolePresentersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CallEngineLibrary::Manager()->Init(ChatEngineCallbackQtImpl::GetInstance(),
                                           AvCallEngineCallbackQtImpl::GetInstance(), true);
        DeviceConfig().SetFirst(false);
        AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
        joins_ = std::make_unique<QSignalSpy>(call, &AvCallEngineCallbackQtImpl::SigJoinChannel);
        leaves_ = std::make_unique<QSignalSpy>(call, &AvCallEngineCallbackQtImpl::SigLeaveChannel);
    }
    void TearDown() override
    {
        delete presenter_.data();
        // The engine goes only once the call is really left: an engine
        // released while it is leaving keeps the next one from joining.
        if (joins_->count() > leaves_->count()) {
            if (AvCallEngine* call = Call())
                call->LeaveCall();
            test::WaitUntil([&] { return leaves_->count() >= joins_->count(); }, 3000);
        }
        CallEngineLibrary::Manager()->Release();
        // Presence is retained on the broker: the next lesson starts empty,
        // without the scripted members and without this lesson's own account.
        if (own_ != 0)
            Peer(own_, false);
        for (auto& entry : peers_) {
            const uint uid = entry.first;
            auto& peer = entry.second;
            if (peer->Publish(Presence(uid), "", true) == 0)
                test::WaitUntil([&] { return HasEmptyPresence(*peer, uid); }, 2000);
        }
        peers_.clear();
    }
    static std::string Presence(uint uid)
    {
        return topics::ChannelPresence(test::kLessonChannel, std::to_string(uid));
    }
    static bool HasEmptyPresence(const test::RawMqttClient& peer, uint uid)
    {
        const auto messages = peer.Messages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m) { return m.first == Presence(uid) && m.second.empty(); });
    }

    // The session of the lesson as own, and a model with its roster.
    ClassroomModel* EnterAs(uint own, int role)
    {
        own_ = own;
        test::EnterLesson(own, role, kCourse);
        EnterCourseRoomResponse room;
        room.data.signallingChannelId = test::kLessonChannel;
        room.data.commChannelId = kCall;
        room.data.signalingKey = "sk-" + std::to_string(own);
        room.data.channelKey = "ck-" + std::to_string(own);
        UserManager::GetInstance()->SetClassRoomModuleInfo(room);
        auto* model = new ClassroomModel;
        model->AddUser(kTeacher, "王老师", kRoleTeacher);
        model->AddUser(kStudent, "小明", kRoleStudent);
        model->AddUser(kMonitor, "监课员", kRoleClassMonitor);
        model->AddUser(kAdviser, "顾问", kRoleCourseAdviser);
        model->AddUser(kSupport, "技术", kRoleTechnicalSupport);
        model->AddUser(kParent, "家长", kRoleParent);
        model_ = model;
        return model;
    }

    // The student's lesson in a student window, the student online in it.
    StudentClassroomPresenter* StudentLesson(StudentClassroomWidget*& view)
    {
        view = new StudentClassroomWidget;
        EnterAs(kStudent, kRoleStudent);
        auto* student = new StudentClassroomPresenter(view, model_);
        presenter_ = student;
        WaitOnline(kStudent);
        return student;
    }

    // A scripted member of the lesson's channel, joined; it lives until the
    // end of the test.
    test::RawMqttClient* Peer(uint uid, bool join = true)
    {
        const std::string account = std::to_string(uid);
        auto peer =
            std::make_unique<test::RawMqttClient>(LessonBroker::Get()->Port(), account, "sk-" + account);
        EXPECT_EQ(peer->Connect(), 0);
        peer->Subscribe(topics::ChannelMessageFilter(test::kLessonChannel));
        peer->Subscribe(topics::PeerFilter(account));
        peer->Subscribe(topics::ChannelPresenceFilter(test::kLessonChannel));
        if (join)
            peer->Publish(Presence(uid), account, true);
        test::RawMqttClient* raw = peer.get();
        peers_.emplace_back(uid, std::move(peer));
        return raw;
    }
    static void Leave(test::RawMqttClient& peer, uint uid) { peer.Publish(Presence(uid), "", true); }

    // The classroom messages from sender that peer holds, in arrival order.
    static QList<ClassroomMessage> Received(const test::RawMqttClient& peer, uint sender)
    {
        QList<ClassroomMessage> received;
        const std::string from = topics::ChannelMessage(test::kLessonChannel, std::to_string(sender));
        for (const auto& [topic, payload] : peer.Messages()) {
            ClassroomMessage message;
            if (topic == from && ReadEnvelope(payload, &message))
                received << message;
        }
        return received;
    }
    static QStringList Codes(const test::RawMqttClient& peer, uint sender)
    {
        QStringList codes;
        for (const ClassroomMessage& message : Received(peer, sender))
            codes << QString::fromStdString(message.methodtype);
        return codes;
    }
    // Waits for at least count messages and returns those after skip.
    static QStringList CodesAfter(const test::RawMqttClient& peer, uint sender, int skip, int count)
    {
        test::WaitUntil([&] { return Codes(peer, sender).size() >= skip + count; }, 5000);
        return Codes(peer, sender).mid(skip);
    }

    // Publishes a classroom message as peer from its account.
    void SendAs(test::RawMqttClient& peer, uint uid, const std::function<void(NotifyMsgManager&)>& write)
    {
        test::SentMessages wire;
        NotifyMsgManager side(&wire);
        side.SetModel(model_);
        write(side);
        for (const std::string& text : wire.Texts())
            peer.Publish(topics::ChannelMessage(test::kLessonChannel, std::to_string(uid)), text);
    }

    void WaitOnline(uint uid)
    {
        ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(uid); }, 5000))
            << uid << " never came online";
    }
    // The shared toast shows text.
    static bool Toasted(const QString& text)
    {
        for (QLabel* label : creatTransientMessage()->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
    static AvCallEngine* Call() { return CallEngineLibrary::Manager()->GetAvCallEngine(); }
    // A member of the call (the parent's call account) that reads what the
    // others' engines publish there.
    static std::unique_ptr<test::RawMqttClient> CallWatcher()
    {
        auto watcher = std::make_unique<test::RawMqttClient>(
            LessonBroker::Get()->Port(), rtcsdk::call_topics::CallUser(kCall, kParent), "ck-600");
        EXPECT_EQ(watcher->Connect(), 0);
        watcher->Subscribe(rtcsdk::call_topics::MemberFilter(kCall));
        return watcher;
    }
    // What uid's engine said it sends, state by state: microphone and
    // camera (true while sent); an empty state once it left the call.
    struct Sending {
        bool microphone = false;
        bool camera = false;
        bool in_call = false;
    };
    // Every state the watcher saw, for a failure's message.
    static std::string StatesSeen(const test::RawMqttClient& watcher)
    {
        std::string all;
        for (const auto& [from, payload] : watcher.Messages())
            all += from + " " + payload + "\n";
        return all;
    }
    static QList<Sending> CallStates(const test::RawMqttClient& watcher, uint uid)
    {
        QList<Sending> states;
        const std::string topic = rtcsdk::call_topics::Member(kCall, uid);
        for (const auto& [from, payload] : watcher.Messages()) {
            if (from != topic)
                continue;
            const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
            states.append({!state.value("audioMuted").toBool(true), !state.value("videoMuted").toBool(true),
                           !state.isEmpty()});
        }
        return states;
    }
    // The teacher's lesson with a student in it, recording.
    TeacherClassroomPresenter* TeacherRecording()
    {
        auto* view = new TeacherView;
        EnterAs(kTeacher, kRoleTeacher);
        auto* teacher = new TeacherClassroomPresenter(view, model_);
        presenter_ = teacher;
        EXPECT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000));
        Peer(kStudent);
        EXPECT_TRUE(test::WaitUntil([&] { return Call()->IsAudioRecording(); }, 5000));
        return teacher;
    }

    ClassroomModel* model_ = nullptr;
    uint own_ = 0;
    QPointer<ClassroomPresenter> presenter_;
    std::vector<std::pair<uint, std::unique_ptr<test::RawMqttClient>>> peers_;
    std::unique_ptr<QSignalSpy> joins_;
    std::unique_ptr<QSignalSpy> leaves_;
};

TEST_F(RolePresentersTest, RoleLabelsOfTheThreeTables)
{
    // role: student and teacher label, technical-support label
    const std::pair<int, std::pair<const char*, const char*>> table[] = {
        {0, {"老师", "老师"}},   {1, {"学生", "学生"}},
        {2, {"监课", "监课"}},   {3, {"老师", "课程顾问"}},
        {4, {"老师", "班主任"}}, {5, {"技术支持", "技术支持"}},
        {6, {"家长", "家长"}},   {7, {"", ""}},
        {8, {"", ""}},           {-1, {"", ""}},
    };
    EnterAs(kSupport, kRoleTechnicalSupport);
    auto* support = new TechnicalSupportClassroomPresenter(new TechnicalSupportClassroomWidget, model_);
    presenter_ = support;
    for (const auto& [role, labels] : table) {
        EXPECT_EQ(StudentClassroomPresenter::RoleLabel(role), QString::fromUtf8(labels.first)) << role;
        EXPECT_EQ(support->GetRoleName(role), QString::fromUtf8(labels.second)) << role;
        EXPECT_EQ(
            static_cast<TeacherClassroomPresenter*>(support)->TeacherClassroomPresenter::GetRoleName(role),
            QString::fromUtf8(labels.first))
            << role;
    }
}

TEST_F(RolePresentersTest, TheTeacherTakesTheFloorOnceAStudentIsOnlineAndRecordsWhileOneIs)
{
    auto* view = new TeacherView;
    EnterAs(kTeacher, kRoleTeacher);
    auto* teacher = new TeacherClassroomPresenter(view, model_);
    presenter_ = teacher;

    // Alone in the lesson: the teacher speaks, but nothing is announced,
    // no call is joined and nothing is recorded.
    ASSERT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000));
    EXPECT_TRUE(view->tools_on);
    EXPECT_TRUE(teacher->IsAnnouncePending());
    EXPECT_FALSE(Call()->IsAudioRecording());

    auto student = Peer(kStudent);
    EXPECT_EQ(CodesAfter(*student, kTeacher, 0, 6), (QStringList{"26", "23", "17", "26", "14", "26"}))
        << "the speaker, the start announcements (a blank board is none of them), then what every "
           "newcomer learns";
    EXPECT_FALSE(teacher->IsAnnouncePending());

    // In the call with a student online: the recording runs.
    ASSERT_TRUE(test::WaitUntil([&] { return Call()->IsAudioRecording(); }, 5000));
    const QString first = teacher->GetRecordingPath();
    EXPECT_EQ(QFileInfo(first).absolutePath(),
              QFileInfo(BoardDataDao::MakeNewReocrdDir(kCourse)).absoluteFilePath());
    EXPECT_TRUE(
        QRegularExpression("^\\d\\d_\\d\\d_\\d\\d\\.aac$").match(QFileInfo(first).fileName()).hasMatch())
        << first.toStdString();
    // The board record of the lesson sits beside it and keeps the
    // announcements of the speaking teacher.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const std::vector<BoardMessage> rows = test::RecordedRows(kCourse);
            return std::any_of(rows.begin(), rows.end(),
                               [](const BoardMessage& row) { return row.msg_type == "17"; });
        },
        5000));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(first).absolutePath() + "/" + kCourse + ".data"));

    // Taking the floor again announces at once, in order, with the board
    // once something is on it (its own stroke: the board is its own, no
    // longer one the others may be handing over).
    auto stroke = std::make_shared<PaintStroke>();
    stroke->SetPoints({QPoint(10, 10), QPoint(60, 40)});
    CoursewaresManager::GetInstance()->AddPageStroke(CoursewaresManager::kWhiteBoardId, 0, stroke);
    model_->SetAwaitingBoard(false);
    const int before = Codes(*student, kTeacher).size();
    teacher->OnSpeakerChanged(kTeacher);
    EXPECT_EQ(CodesAfter(*student, kTeacher, before, 5), (QStringList{"23", "17", "08", "14", "26"}));

    // The student leaves: the call is left and the recording ends.
    Leave(*student, kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return !Call()->IsAudioRecording(); }, 5000));
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher));
    EXPECT_GT(QFileInfo(first).size(), 0) << "the recording has its file";
    EXPECT_TRUE(teacher->GetRecordingPath().isEmpty());
}

TEST_F(RolePresentersTest, AnAdviserOnlineTakesTheFloorAndTurnsTheTeachersToolsOff)
{
    auto* view = new TeacherView;
    EnterAs(kTeacher, kRoleTeacher);
    auto* teacher = new TeacherClassroomPresenter(view, model_);
    presenter_ = teacher;
    ASSERT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000));

    // While the teacher speaks, an adviser coming changes nothing.
    Peer(kAdviser);
    WaitOnline(kAdviser);
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
    EXPECT_FALSE(teacher->HasNoSpeakerRequest());
    EXPECT_EQ(teacher->CheckSpeakerStates(), kAdviser);

    // Without a speaker the adviser is chosen; the teacher's tools go off.
    model_->SetSpeaker(kTeacher, false);
    teacher->SetSpeaker(false);
    EXPECT_EQ(model_->GetSpeakerUid(), kAdviser);
    EXPECT_FALSE(teacher->IsCurrentSpeaker());
    EXPECT_FALSE(view->tools_on);
    ASSERT_FALSE(view->speaker_tiles.isEmpty());
    EXPECT_EQ(view->speaker_tiles.last(), (QPair<uint, QString>{kAdviser, QStringLiteral("老师")}));

    // Taking the floor back is the teacher's own choice.
    teacher->SetSpeaker(true);
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
    EXPECT_TRUE(view->tools_on);
}

// A member out of the call (its device test takes it out) or out of the
// lesson shows with its camera and microphone off and no picture, on the
// teacher's side as on every other: never its last frame with the
// switches on.
TEST_F(RolePresentersTest, AMemberOutOfTheCallOrTheLessonShowsItsCameraAndMicrophoneOff)
{
    auto* view = new TeacherView;
    EnterAs(kTeacher, kRoleTeacher);
    auto* teacher = new TeacherClassroomPresenter(view, model_);
    presenter_ = teacher;
    teacher->InitClassroomView();  // the student's tile
    view->show();
    auto student = Peer(kStudent);
    WaitOnline(kStudent);
    auto* panel = qobject_cast<ClassroomVideoChatWidgetEx*>(view->GetVideoChatWidget());
    ASSERT_NE(panel, nullptr);
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    const struct {
        const char* what;
        std::function<void()> act;
        const char* state;
    } cases[] = {
        {"its device test takes it out of the call", [&] { call->OnUserOffline(kStudent, 0); }, "(在线)"},
        {"it leaves the lesson", [&] { Leave(*student, kStudent); }, "(离线)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the call: its picture and sound come.
        call->OnFirstRemoteVideoDecoded(kStudent, 320, 240, 10);
        call->OnAudioQuality(kStudent, 1, 0, 0);
        UserWidget* tile = panel->GetTile(kStudent);
        ASSERT_NE(tile, nullptr);
        QPushButton* camera = tile->GetVideoUserWidget()->GetCameraButton();
        QPushButton* micphone = tile->GetVideoUserWidget()->GetMicphoneButton();
        ASSERT_TRUE(test::WaitUntil([&] { return camera->isChecked() && micphone->isChecked(); }, 5000));
        ASSERT_TRUE(tile->GetVideoWidget()->GetVideoLabel()->isVisibleTo(tile));

        c.act();
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                return tile->GetVideoUserWidget()->GetStateLabel()->text() == QString::fromUtf8(c.state) &&
                       !camera->isChecked() && !micphone->isChecked();
            },
            5000))
            << tile->GetVideoUserWidget()->GetStateLabel()->text().toStdString();
        EXPECT_FALSE(tile->GetVideoWidget()->GetVideoLabel()->isVisibleTo(tile)) << "no last frame";
        EXPECT_EQ(camera->toolTip(), QStringLiteral("打开视频"));
        EXPECT_EQ(micphone->toolTip(), QStringLiteral("打开麦克风"));
    }
}

// A member gone from the lesson (its laptop asleep) may never leave the
// call: back in the lesson, its picture shows again though no first frame
// is reported anew. One the call saw go waits for its first frame again.
TEST_F(RolePresentersTest, AMemberBackInTheLessonShowsThePictureTheCallStillBrings)
{
    auto* view = new TechnicalSupportClassroomWidget;
    EnterAs(kSupport, kRoleTechnicalSupport);
    presenter_ = new TechnicalSupportClassroomPresenter(view, model_);
    view->show();
    WaitOnline(kSupport);
    Peer(kStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher);
    WaitOnline(kTeacher);
    auto* panel = qobject_cast<ClassroomVideoChatWidgetEx*>(view->GetVideoChatWidget());
    ASSERT_NE(panel, nullptr);
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    const auto picture_shown = [&] {
        UserWidget* tile = panel->GetTile(kTeacher);
        return tile && tile->GetVideoWidget()->GetVideoLabel()->isVisibleTo(tile);
    };
    const struct {
        const char* what;
        bool left_the_call;
    } cases[] = {
        {"still in the call", false},
        {"the call saw it go", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
        ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kTeacher; }, 5000));
        call->OnFirstRemoteVideoDecoded(kTeacher, 320, 240, 10);
        ASSERT_TRUE(test::WaitUntil(picture_shown, 5000));

        Leave(*teacher, kTeacher);
        ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
        EXPECT_FALSE(picture_shown()) << "no last frame";
        if (c.left_the_call)
            call->OnUserOffline(kTeacher, 0);

        teacher->Publish(Presence(kTeacher), std::to_string(kTeacher), true);
        ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(kTeacher); }, 5000));
        SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
        ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kTeacher; }, 5000));
        EXPECT_EQ(test::WaitUntil(picture_shown, 1000), !c.left_the_call);
    }
}

// A recording restarted within the same second gets a file of its own.
TEST(TeacherRecordingName, AnEarlierRecordingOfTheSameSecondIsNeverOverwritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QTime at(9, 5, 7);
    QStringList taken;
    for (int i = 0; i < 3; ++i) {
        const QString path = TeacherClassroomPresenter::FreeRecordingPath(folder.path(), at);
        taken << QFileInfo(path).fileName();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(taken, QStringList({"09_05_07.aac", "09_05_07_2.aac", "09_05_07_3.aac"}));
}

// A recording the disk stops taking (the engine's error once its file
// cannot be written) ends, is told once and starts again in a new file
// once the folder takes files; the lesson never stops for it.
TEST_F(RolePresentersTest, ARecordingTheDiskRefusesResumesWhenSpaceReturns)
{
    TeacherClassroomPresenter* teacher = TeacherRecording();
    ASSERT_TRUE(Call()->IsAudioRecording());
    const QString first = teacher->GetRecordingPath();

    QSignalSpy reports(StorageAlarm::Instance(), &StorageAlarm::SigWriteFailed);
    teacher->SetRecordingRetryInterval(50);
    // Reported twice, as a failing file may be: one stop, one report.
    AvCallEngineCallbackQtImpl::GetInstance()->OnError(rtcsdk::kRtcErrorRecordFailed,
                                                       "No space left on device");
    AvCallEngineCallbackQtImpl::GetInstance()->OnError(rtcsdk::kRtcErrorRecordFailed,
                                                       "No space left on device");
    ASSERT_TRUE(test::WaitUntil([&] { return reports.count() >= 1; }, 5000));
    EXPECT_EQ(reports.count(), 1);
    EXPECT_TRUE(teacher->IsLessonOpen());
    // The folder takes files: the next look starts a new file.
    ASSERT_TRUE(
        test::WaitUntil([&] { return !teacher->IsRecordingHeldBack() && Call()->IsAudioRecording(); }, 5000));
    EXPECT_NE(teacher->GetRecordingPath(), first);
    EXPECT_EQ(QFileInfo(teacher->GetRecordingPath()).absolutePath(), QFileInfo(first).absolutePath());
    EXPECT_EQ(reports.count(), 1);
}

// Every way out of the lesson ends the recording and closes its file.
class RecordingEndTest : public RolePresentersTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordingEndTest, TheRecordingEndsWithTheLesson)
{
    const std::string way = GetParam();
    TeacherClassroomPresenter* teacher = TeacherRecording();
    ASSERT_TRUE(Call()->IsAudioRecording());
    const QString path = teacher->GetRecordingPath();

    if (way == "finish") {
        bool recording_during_form = true;
        QString form_course;
        test::ScopedModalAnswerer answerer([&](QObject* dialog) {
            if (auto* form = qobject_cast<TeacherFeedbackWidget*>(dialog)) {
                recording_during_form = Call()->IsAudioRecording();
                form_course = form->GetCourseId();
            }
            return 0;
        });
        teacher->ShowCourseFeedback();
        EXPECT_EQ(answerer.count(), 1) << "the teacher's comment form was shown";
        EXPECT_EQ(form_course, kCourse);
        EXPECT_FALSE(recording_during_form) << "the recording ends before the form waits";
    } else if (way == "signalling lost") {
        teacher->OnLogout(102);
        EXPECT_TRUE(teacher->IsAnnouncePending()) << "the start is announced again after reconnecting";
    } else {
        QObject shell;
        QObject::connect(teacher, &ClassroomPresenter::SigExit, &shell,
                         [teacher] { teacher->deleteLater(); });
        teacher->GetClassroomView()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(presenter_.isNull());
    }
    EXPECT_FALSE(Call()->IsAudioRecording()) << way;
    EXPECT_GT(QFileInfo(path).size(), 0) << way;

    if (way == "signalling lost") {
        // Back online, still in the call: the student's return brings the
        // recording back.
        teacher->OnChannelJoin(0, QString::fromStdString(test::kLessonChannel));
        teacher->OnUserJoin(QStringLiteral("200"), kStudent);
        EXPECT_TRUE(Call()->IsAudioRecording());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordingEndTest, ::testing::Values("finish", "signalling lost", "close"));

// A loss of the teacher's own signalling says nothing of the student: the
// call holds until the channel's user list, back, tells who is there.
TEST_F(RolePresentersTest, TheTeacherLeavesTheCallOnlyOnceTheUserListAfterALossOfItsOwnTells)
{
    TeacherClassroomPresenter* teacher = TeacherRecording();
    ASSERT_TRUE(model_->IsInAvChannel(kTeacher));

    teacher->OnLogout(102);
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher));
    // Back, a member's word on the speaker comes before the user list.
    teacher->OnSpeakerChanged(kTeacher);
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher)) << "left on a roster the loss had blanked";
    teacher->OnChannelUserList(0, QStringList{QStringLiteral("100"), QStringLiteral("200")}, QVariant());
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher));
    EXPECT_TRUE(Call()->IsAudioRecording()) << "the recording comes back with the student";

    // The student gone meanwhile: the user list says so, and the call is left.
    teacher->OnLogout(102);
    teacher->OnChannelUserList(0, QStringList{QStringLiteral("100")}, QVariant());
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher));
}

// Support in the lesson with the student away still sees and hears the
// teacher: the teacher stays in the call, records nothing, and leaves the
// call only once nobody else is in the lesson.
TEST_F(RolePresentersTest, TheTeacherStaysInTheCallWhileAnyoneElseIsInTheLesson)
{
    TeacherRecording();
    ASSERT_TRUE(model_->IsInAvChannel(kTeacher));
    test::RawMqttClient* support = Peer(kSupport);
    WaitOnline(kSupport);
    test::RawMqttClient* student = nullptr;
    for (const auto& [uid, peer] : peers_)
        if (uid == kStudent)
            student = peer.get();
    ASSERT_NE(student, nullptr);

    Leave(*student, kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kStudent); }, 5000));
    EXPECT_TRUE(test::WaitUntil([&] { return !Call()->IsAudioRecording(); }, 5000))
        << "the recording is the student's lesson";
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher)) << "support is still there";

    Leave(*support, kSupport);
    EXPECT_TRUE(test::WaitUntil([&] { return !model_->IsInAvChannel(kTeacher); }, 5000))
        << "alone: the call is left";
}

TEST_F(RolePresentersTest, SupportTilesSpeakerChoiceAndTheRemoteDeviceWindow)
{
    auto* view = new TechnicalSupportClassroomWidget;
    EnterAs(kSupport, kRoleTechnicalSupport);
    auto* support = new TechnicalSupportClassroomPresenter(view, model_);
    presenter_ = support;

    // One support tile per participant, class monitors and parents aside,
    // each once, in roster order, shown in the window's member column.
    QMap<uint, QString> tiles;
    for (TAUserWidget* tile : support->GetSupportTiles())
        tiles.insert(tile->GetUid(), tile->GetRole());
    auto* panel = qobject_cast<ClassroomVideoChatWidgetEx*>(view->GetVideoChatWidget());
    ASSERT_NE(panel, nullptr);
    view->show();
    for (TAUserWidget* tile : support->GetSupportTiles()) {
        EXPECT_TRUE(panel->isAncestorOf(tile)) << "the window owns tile " << tile->GetUid();
        EXPECT_TRUE(tile->isVisible()) << tile->GetUid();
        EXPECT_TRUE(tile->GetSettingButton()->isVisible()) << "technical support may open the settings";
    }
    EXPECT_EQ(tiles, (QMap<uint, QString>{{kTeacher, QStringLiteral("老师")},
                                          {kStudent, QStringLiteral("学生")},
                                          {kAdviser, QStringLiteral("课程顾问")},
                                          {kSupport, QStringLiteral("技术支持")}}));
    EXPECT_EQ(panel->GetStripOrder(), (QList<uint>{kTeacher, kStudent, kAdviser, kSupport}));
    auto state_of = [&](uint uid) {
        for (TAUserWidget* tile : support->GetSupportTiles())
            if (tile->GetUid() == uid)
                return tile->GetStateLabel()->text();
        return QString();
    };
    EXPECT_EQ(state_of(kTeacher), QStringLiteral("(离线)"));
    WaitOnline(kSupport);
    EXPECT_EQ(model_->GetSpeakerUid(), kSupport) << "nobody else is here";

    // A teacher who comes and takes the floor keeps it: it joins the
    // speaker tile and no staff member is chosen over it.
    auto teacher = Peer(kTeacher);
    WaitOnline(kTeacher);
    EXPECT_TRUE(test::WaitUntil([&] { return state_of(kTeacher) == QStringLiteral("(在线)"); }, 5000))
        << "the tiles follow the members as they come";
    EXPECT_EQ(model_->GetSpeakerUid(), kSupport) << "the floor is not taken from a speaker";
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kTeacher; }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
    EXPECT_FALSE(support->HasNoSpeakerRequest());
    EXPECT_EQ(support->CheckSpeakerStates(), kTeacher);

    // The student's settings: both requests go out, the answer fills the window.
    auto student = Peer(kStudent);
    WaitOnline(kStudent);
    const int before = Codes(*student, kSupport).size();
    TAUserWidget* student_tile = nullptr;
    for (TAUserWidget* tile : support->GetSupportTiles())
        if (tile->GetUid() == kStudent)
            student_tile = tile;
    ASSERT_NE(student_tile, nullptr);
    emit student_tile->SigOpenSetting(false, kStudent);
    EXPECT_EQ(support->GetRemoteDeviceWindow(), nullptr) << "closing the settings only logs";
    emit student_tile->SigOpenSetting(true, kStudent);
    ASSERT_NE(support->GetRemoteDeviceWindow(), nullptr);
    EXPECT_EQ(support->GetRemoteDeviceWindow()->GetUserId(), "200");
    ASSERT_TRUE(test::WaitUntil([&] { return Received(*student, kSupport).size() >= before + 2; }, 5000));
    const QList<ClassroomMessage> asked = Received(*student, kSupport).mid(before);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].methodtype, "100");
    EXPECT_EQ(asked[1].methodtype, "101");
    for (const ClassroomMessage& request : asked)
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(request.methodparam)).object(),
                  (QJsonObject{{"userid", "200"}}));

    // Answers that describe someone else, or come from someone else, are
    // dropped; the student's own is shown.
    const QJsonObject system{{"userid", "200"}, {"ipaddr", "10.0.0.8"}, {"os", "Debian 12"}};
    const QJsonObject not_the_senders{{"userid", "100"}, {"ipaddr", "6.6.6.6"}};
    SendAs(*teacher, kTeacher, [&](NotifyMsgManager& side) {
        side.SendSystemInfo(QString::fromUtf8(QJsonDocument(system).toJson()));
    });
    SendAs(*student, kStudent, [&](NotifyMsgManager& side) {
        side.SendSystemInfo(QString::fromUtf8(QJsonDocument(not_the_senders).toJson()));
        side.SendSystemInfo(QString::fromUtf8(QJsonDocument(system).toJson()));
    });
    const QList<QLabel*>& lines = support->GetRemoteDeviceWindow()->Pages()->InfoPage()->Labels();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(test::WaitUntil([&] { return lines[0]->text().endsWith("10.0.0.8"); }, 5000))
        << lines[0]->text().toStdString();
    const QJsonObject devices{
        {"userid", "200"},
        {"camera", QJsonObject{{"devlist", QJsonArray{QJsonObject{{"devname", "USB"}, {"devid", "c1"}}}},
                               {"curdevid", "c1"}}}};
    SendAs(*student, kStudent, [&](NotifyMsgManager& side) {
        side.SendDeviceInfo(QString::fromUtf8(QJsonDocument(devices).toJson()));
    });
    QComboBox* cameras = support->GetRemoteDeviceWindow()->Pages()->AdjustPage()->CameraList();
    EXPECT_TRUE(test::WaitUntil([&] { return cameras->currentText() == "USB"; }, 5000));
    Leave(*teacher, kTeacher);
    EXPECT_TRUE(test::WaitUntil([&] { return state_of(kTeacher) == QStringLiteral("(离线)"); }, 5000))
        << "and as they go";

    // A second participant reuses the window.
    RemoteDeviceMainWidget* window = support->GetRemoteDeviceWindow();
    support->OnOpenUserSetting(true, kTeacher);
    EXPECT_EQ(support->GetRemoteDeviceWindow(), window);
    EXPECT_EQ(window->GetUserId(), "100");
}

// Technical support watches with its camera and microphone off. Taking the
// floor whenever the teacher goes keeps the speaker's tools, but its call
// sends only what it switched on itself, its own tile shows that, and it
// records nothing; what it switched on stays on the next time; its chat
// input stays whoever holds the floor; the teacher's finish ends its lesson
// without a sound sent.
TEST_F(RolePresentersTest, StaffOnTheFloorSendOnlyWhatTheySwitchedOnThemselves)
{
    auto* view = new SupportView;
    EnterAs(kSupport, kRoleTechnicalSupport);
    auto teacher = Peer(kTeacher);
    Peer(kStudent);
    auto watcher = CallWatcher();
    auto* support = new TechnicalSupportClassroomPresenter(view, model_);
    presenter_ = support;
    view->show();
    WaitOnline(kTeacher);
    WaitOnline(kStudent);
    const auto teacher_speaks = [&] {
        teacher->Publish(Presence(kTeacher), std::to_string(kTeacher), true);
        WaitOnline(kTeacher);
        SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    };
    teacher_speaks();
    ASSERT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000));
    ASSERT_TRUE(test::WaitUntil([&] { return !CallStates(*watcher, kSupport).isEmpty(); }, 10000))
        << "support watches from the call";
    auto* panel = qobject_cast<ClassroomVideoChatWidgetEx*>(view->GetVideoChatWidget());
    ASSERT_NE(panel, nullptr);
    const auto own_switch = [&](bool camera) -> QPushButton* {
        UserWidget* tile = panel->GetTile(kSupport);
        if (!tile)
            return nullptr;
        return camera ? tile->GetVideoUserWidget()->GetCameraButton()
                      : tile->GetVideoUserWidget()->GetMicphoneButton();
    };
    const auto can_chat = [&] {
        ChatWidget* chat = panel->GetChatWidget();
        return chat && chat->isEnabled() && chat->GetInputEdit()->isVisibleTo(view) &&
               chat->GetSendButton()->isVisibleTo(view);
    };
    EXPECT_TRUE(can_chat()) << "support's chat input while the teacher speaks";
    bool lesson_over = false;
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        if (auto* box = qobject_cast<MessageWidget*>(dialog))
            lesson_over = lesson_over || box->GetTextWidget()->text() == QStringLiteral("已下课!");
        return 0;
    });

    // Each step, and support after it: the speaker or not, its own camera
    // switch (its camera is sent while it speaks with the switch on).
    const struct {
        const char* what;
        std::function<void()> act;
        bool speaking;
        bool camera;
    } steps[] = {
        {"the teacher leaves", [&] { Leave(*teacher, kTeacher); }, true, false},
        {"support opens its camera itself", [&] { own_switch(true)->click(); }, true, true},
        {"the teacher comes back and speaks", teacher_speaks, false, true},
        {"the teacher leaves again", [&] { Leave(*teacher, kTeacher); }, true, true},
        {"support closes its camera itself", [&] { own_switch(true)->click(); }, true, false},
        {"the teacher speaks, finishes and goes",
         [&] {
             teacher_speaks();
             ASSERT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000));
             SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendFinishClass(); });
             Leave(*teacher, kTeacher);
         },
         false, false},
    };
    bool camera_before = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int from = CallStates(*watcher, kSupport).size();
        step.act();
        const bool over = &step == &steps[std::size(steps) - 1];
        if (over) {
            ASSERT_TRUE(test::WaitUntil([&] { return !support->IsLessonOpen(); }, 5000));
            EXPECT_TRUE(lesson_over) << "\"已下课!\"";
            ASSERT_TRUE(test::WaitUntil([&] { return !CallStates(*watcher, kSupport).last().in_call; }, 5000))
                << "support left the call";
        } else {
            ASSERT_TRUE(test::WaitUntil(
                [&] { return (model_->GetSpeakerUid() == kSupport) == step.speaking; }, 5000));
            ASSERT_TRUE(test::WaitUntil(
                [&] {
                    const Sending now = CallStates(*watcher, kSupport).last();
                    return now.in_call && now.camera == (step.speaking && step.camera);
                },
                5000));
            // Anything sent meanwhile would have shown by now.
            QThread::msleep(300);
            QCoreApplication::processEvents();
        }
        for (const Sending& state : CallStates(*watcher, kSupport).mid(from)) {
            EXPECT_FALSE(state.microphone) << "the microphone was never switched on\n"
                                           << StatesSeen(*watcher);
            EXPECT_TRUE(!state.camera || step.camera || camera_before) << "the camera only as switched";
        }
        camera_before = step.camera;
        EXPECT_FALSE(Call()->IsAudioRecording()) << "staff record nothing";
        if (!over)
            EXPECT_TRUE(can_chat()) << "support's chat input";
        if (!step.speaking)
            continue;
        EXPECT_TRUE(view->tools_on) << "the speaker's tools";
        ASSERT_NE(own_switch(true), nullptr) << "the own tile";
        for (bool camera : {true, false}) {
            QPushButton* button = own_switch(camera);
            EXPECT_TRUE(button->isEnabled()) << camera;
            EXPECT_EQ(button->isChecked(), camera && step.camera)
                << camera << ": the tile shows what is sent";
        }
    }
}

// The member column shows what each member sends, as the call reports it,
// and the own camera and microphone as this user switches them.
TEST_F(RolePresentersTest, TheMemberColumnFollowsWhatEachMemberSends)
{
    auto* view = new TechnicalSupportClassroomWidget;
    EnterAs(kSupport, kRoleTechnicalSupport);
    auto* support = new TechnicalSupportClassroomPresenter(view, model_);
    presenter_ = support;
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    auto* panel = view->GetVideoChatWidget();
    auto strip = [&](uint uid) -> TAUserWidget* {
        for (TAUserWidget* tile : support->GetSupportTiles())
            if (tile->GetUid() == uid)
                return tile;
        return nullptr;
    };
    // camera and microphone as the strip shows them
    auto shown = [&](uint uid) {
        TAUserWidget* tile = strip(uid);
        return tile ? std::make_pair(tile->GetCameraButton()->isChecked(),
                                     tile->GetMicphoneButton()->isChecked())
                    : std::make_pair(true, true);
    };
    for (uint uid : {kTeacher, kStudent, kAdviser, kSupport})
        ASSERT_EQ(shown(uid), std::make_pair(false, false)) << uid << ": nothing is known yet";

    struct Step {
        const char* what;
        std::function<void()> event;
        std::pair<bool, bool> student;
    };
    const Step steps[] = {
        {"first picture", [&] { emit call->SigFirstRemoteVideoDecoded(kStudent); }, {true, false}},
        {"its stream's quality", [&] { emit call->SigAudioQuality(kStudent, 1, 20, 0); }, {true, true}},
        {"out of the call", [&] { emit call->SigUserOffline(kStudent, 0); }, {false, false}},
        {"sound", [&] { emit call->SigAudioVolumeIndication(kStudent, 80, 80); }, {false, true}},
        {"picture again", [&] { emit call->SigFirstRemoteVideoDecoded(kStudent); }, {true, true}},
        {"camera off", [&] { emit call->SigUserMuteVideo(kStudent, true); }, {false, true}},
        {"microphone off", [&] { emit call->SigUserMuteAudio(kStudent, true); }, {false, false}},
        {"sound while switched off",
         [&] { emit call->SigAudioVolumeIndication(kStudent, 0, 80); },
         {false, false}},
        {"camera on", [&] { emit call->SigUserMuteVideo(kStudent, false); }, {true, false}},
        {"microphone on", [&] { emit call->SigUserMuteAudio(kStudent, false); }, {true, true}},
        {"out of the call", [&] { emit call->SigUserOffline(kStudent, 0); }, {false, false}},
    };
    for (const Step& step : steps) {
        step.event();
        EXPECT_TRUE(test::WaitUntil([&] { return shown(kStudent) == step.student; }, 3000))
            << step.what << ": " << shown(kStudent).first << shown(kStudent).second;
        EXPECT_EQ(shown(kTeacher), std::make_pair(false, false)) << step.what << ": only the student's strip";
    }
    emit call->SigUserMuteVideo(kTeacher, false);
    EXPECT_EQ(shown(kTeacher), std::make_pair(true, false));

    // This user's own switches.
    emit panel->SigOpenCamera(kSupport, true);
    emit panel->SigOpenMicphone(kSupport, true);
    EXPECT_EQ(shown(kSupport), std::make_pair(true, true));
    emit panel->SigOpenMicphone(kSupport, false);
    EXPECT_EQ(shown(kSupport), std::make_pair(true, false));
}

// The other staff roles see the same tiles, but a member's computer is for
// technical support alone: no settings buttons, and no questions sent.
TEST_F(RolePresentersTest, OtherStaffSeeTheTilesWithoutTheSettings)
{
    auto* view = new TechnicalSupportClassroomWidget;
    EnterAs(kAdviser, kRoleCourseAdviser);
    auto* adviser = new TechnicalSupportClassroomPresenter(view, model_);
    presenter_ = adviser;
    view->show();
    ASSERT_EQ(adviser->GetSupportTiles().size(), 4);
    for (TAUserWidget* tile : adviser->GetSupportTiles())
        EXPECT_FALSE(tile->GetSettingButton()->isVisible()) << tile->GetUid();
    auto student = Peer(kStudent);
    WaitOnline(kStudent);
    adviser->OnOpenUserSetting(true, kStudent);
    EXPECT_EQ(adviser->GetRemoteDeviceWindow(), nullptr);
    EXPECT_FALSE(test::WaitUntil([&] { return Codes(*student, kAdviser).contains("100"); }, 500));
}

// Closes every device test that opens, unrun, counting them in run.
ModalHook::Answerer ClosingDeviceTests(int& run)
{
    return [&run](QObject* dialog) {
        if (dialog->inherits("velqo::DeviceTestWidgetEx")) {
            ++run;
            QMetaObject::invokeMethod(dialog, "OnCloseWidget");
        }
        return 0;
    };
}

// The device test leaves the call while it runs. Closed before any verdict
// it stores and shows none, and the member is back in the call all the
// same.
void ExpectAnUnrunTestRejoins(ClassroomModel* model, QSignalSpy& joins, QSignalSpy& leaves,
                              ClassroomWidget* view, uint own, const std::function<void()>& open)
{
    ASSERT_TRUE(test::WaitUntil([&] { return model->IsInAvChannel(own); }, 5000));
    int tests_run = 0;
    test::ScopedModalAnswerer answerer(ClosingDeviceTests(tests_run));
    const std::string stored = DeviceConfig().GetDeviceTest();
    const int joined = joins.count();
    const int left = leaves.count();
    open();
    ASSERT_TRUE(test::WaitUntil([&] { return tests_run == 1; }, 5000));
    EXPECT_TRUE(test::WaitUntil([&] { return leaves.count() > left; }, 5000)) << "the test left the call";
    EXPECT_TRUE(test::WaitUntil([&] { return joins.count() > joined && model->IsInAvChannel(own); }, 5000))
        << "the unrun test left the member out of the call";
    EXPECT_FALSE(view->IsDeviceTestShowing());
    EXPECT_EQ(view->GetTitleWidget()->GetDeviceTestNotify(), nullptr) << "no verdict, no badge";
    EXPECT_EQ(DeviceConfig().GetDeviceTest(), stored);
}

// A teacher with a student online opens it from the title bar.
TEST_F(RolePresentersTest, TheTeachersUnrunDeviceTestRejoinsTheCall)
{
    auto* view = new TeacherView;
    EnterAs(kTeacher, kRoleTeacher);
    presenter_ = new TeacherClassroomPresenter(view, model_);
    Peer(kStudent);
    ExpectAnUnrunTestRejoins(model_, *joins_, *leaves_, view, kTeacher,
                             [view] { emit view->GetTitleWidget()->SigDeviceTest(true); });
}

// A first lesson on a computer opens the test before the login: closed
// unrun there, the member still knows nobody online, and technical support
// coming into a lesson its teacher holds took the floor from the teacher
// (it sent "23" naming itself, and the student's picture went to it).
TEST_F(RolePresentersTest, SupportsFirstTestClosedBeforeTheLoginLeavesTheTeacherTheFloor)
{
    auto teacher = Peer(kTeacher);
    Peer(kStudent);
    auto* view = new TechnicalSupportClassroomWidget;
    EnterAs(kSupport, kRoleTechnicalSupport);
    DeviceConfig().SetFirst(true);
    int tests_run = 0;
    test::ScopedModalAnswerer answerer(ClosingDeviceTests(tests_run));
    auto* support = new TechnicalSupportClassroomPresenter(view, model_);
    presenter_ = support;
    support->ShowClassroom();
    EXPECT_EQ(tests_run, 1);
    // The closed test goes as the window's own event loop would delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WaitOnline(kSupport);
    WaitOnline(kTeacher);
    EXPECT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kTeacher; }, 5000))
        << "speaker " << model_->GetSpeakerUid();
    // Whatever support says once it is in goes out by now.
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kTeacher; }, 5000));
    const QStringList said = Codes(*teacher, kSupport);
    EXPECT_FALSE(said.contains("23")) << said.join(' ').toStdString();
    EXPECT_FALSE(said.contains("17")) << said.join(' ').toStdString();
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
}

// Technical support opens a student's with a system-information request.
// A test window the student's window keeps without showing it (made for a
// device choice) holds nothing back: the student follows the speaker into
// the call, and the test it runs takes it out and back.
TEST_F(RolePresentersTest, TheStudentsUnrunDeviceTestOpenedBySupportRejoinsTheCall)
{
    auto* view = new StudentClassroomWidget;
    EnterAs(kStudent, kRoleStudent);
    presenter_ = new StudentClassroomPresenter(view, model_);
    ASSERT_NE(view->GetDeviceTestWidget(), nullptr);
    auto teacher = Peer(kTeacher);
    WaitOnline(kTeacher);
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    auto support = Peer(kSupport);
    WaitOnline(kSupport);
    ExpectAnUnrunTestRejoins(model_, *joins_, *leaves_, view, kStudent, [&] {
        const QString json = QStringLiteral("{\"userid\":\"%1\"}").arg(kStudent);
        SendAs(*support, kSupport, [&](NotifyMsgManager& side) { side.SendGetSystemInfo(json); });
    });
}

TEST_F(RolePresentersTest, TheStudentFollowsTheSpeakerTheScreenLockAndTheDrawPermission)
{
    StudentClassroomWidget* view = nullptr;
    StudentClassroomPresenter* student = StudentLesson(view);
    EXPECT_FALSE(view->IsDrawEnabled()) << "a student's board starts as a view";
    EXPECT_FALSE(model_->IsInAvChannel(kStudent)) << "nobody speaks: no call";

    // A lock from a class monitor while no teacher is online changes nothing.
    auto monitor = Peer(kMonitor);
    WaitOnline(kMonitor);
    QSignalSpy locks(student->GetParser(), &PraseMsgManager::SigFilterHook);
    SendAs(*monitor, kMonitor, [](NotifyMsgManager& side) { side.SendLockScreen(true); });
    ASSERT_TRUE(test::WaitUntil([&] { return locks.count() == 1; }, 5000));
    EXPECT_FALSE(view->IsLockScreenChecked());

    // The teacher comes and speaks: its video is the main tile, the call is joined.
    auto teacher = Peer(kTeacher);
    WaitOnline(kTeacher);
    EXPECT_FALSE(view->IsLockScreenChecked());
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    ASSERT_TRUE(test::WaitUntil([&] { return model_->IsInAvChannel(kStudent); }, 5000));
    EXPECT_EQ(view->GetSpeakerId(), kTeacher);

    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendLockScreen(true); });
    ASSERT_TRUE(test::WaitUntil([&] { return view->IsLockScreenChecked(); }, 5000));
    EXPECT_TRUE(Toasted(QStringLiteral("霸屏已开启")));
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendDrawAuth(true); });
    ASSERT_TRUE(test::WaitUntil([&] { return view->IsDrawEnabled(); }, 5000));
    EXPECT_TRUE(Toasted(QStringLiteral("主讲开启授权")));

    // The teacher leaving releases the lock and ends the call.
    Leave(*teacher, kTeacher);
    ASSERT_TRUE(test::WaitUntil([&] { return !view->IsLockScreenChecked(); }, 5000));
    EXPECT_TRUE(Toasted(QStringLiteral("霸屏已关闭")));
    EXPECT_TRUE(test::WaitUntil([&] { return !model_->IsInAvChannel(kStudent); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), 0u);

    // After the lesson the student rates the teacher of the roster.
    QString rated_course;
    QString rated_teacher;
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        if (auto* form = qobject_cast<StudentFeedbackWidget*>(dialog)) {
            rated_course = form->GetCourseId();
            rated_teacher = form->GetTeacherName();
        }
        return 0;
    });
    student->ShowCourseFeedback();
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(rated_course, kCourse);
    EXPECT_EQ(rated_teacher, QStringLiteral("王老师"));
}

// A speaker whose side never learns that the others saw it go (its client
// asleep, its link down and up: it comes back without a logout and names
// nobody again) is followed again once it is back, and the call with it
// comes back; a speaker named meanwhile keeps the floor.
TEST_F(RolePresentersTest, TheStudentFollowsASpeakerBackFromAnAbsenceIntoTheCall)
{
    StudentClassroomWidget* view = nullptr;
    StudentLesson(view);
    auto teacher = Peer(kTeacher);
    WaitOnline(kTeacher);
    SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
    ASSERT_TRUE(test::WaitUntil([&] { return model_->IsInAvChannel(kStudent); }, 5000));

    // Gone: the call is left, as with any speaker leaving.
    Leave(*teacher, kTeacher);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    EXPECT_TRUE(test::WaitUntil([&] { return !model_->IsInAvChannel(kStudent); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), 0u);

    // Back, saying nothing: the student follows it again into the call, its
    // tile online.
    teacher->Publish(Presence(kTeacher), std::to_string(kTeacher), true);
    ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(kTeacher); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
    EXPECT_TRUE(test::WaitUntil([&] { return model_->IsInAvChannel(kStudent); }, 5000))
        << "the call stays left while the speaker is back";
    EXPECT_EQ(view->GetSpeakerId(), kTeacher);
    auto* panel = qobject_cast<ClassroomVideoChatWidgetEx*>(view->GetVideoChatWidget());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetTile(kTeacher), nullptr);
    EXPECT_EQ(panel->GetTile(kTeacher)->GetVideoUserWidget()->GetStateLabel()->text().toStdString(),
              "(在线)");

    // Gone again, and an adviser takes the floor meanwhile: the teacher
    // coming back leaves the adviser speaking.
    Leave(*teacher, kTeacher);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    auto adviser = Peer(kAdviser);
    WaitOnline(kAdviser);
    SendAs(*adviser, kAdviser, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kAdviser); });
    ASSERT_TRUE(test::WaitUntil([&] { return model_->GetSpeakerUid() == kAdviser; }, 5000));
    teacher->Publish(Presence(kTeacher), std::to_string(kTeacher), true);
    ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(kTeacher); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), kAdviser);
    EXPECT_TRUE(model_->IsInAvChannel(kStudent));
}

// The engine reports a member's first frame once a call. A speaker named
// again gets a tile made afresh, after that report: the tile shows the
// pictures that come (and keeps a camera the member switched off closed),
// in the student's window and in a staff member's.
class FreshSpeakerTileTest : public RolePresentersTest, public ::testing::WithParamInterface<int> {};

TEST_P(FreshSpeakerTileTest, AFreshTileOfASpeakerNamedAgainShowsThePicturesAlreadyComing)
{
    const int own_role = GetParam();
    ClassroomWidget* view = nullptr;
    if (own_role == kRoleStudent) {
        StudentClassroomWidget* student_view = nullptr;
        StudentLesson(student_view);
        view = student_view;
    } else {
        view = new TechnicalSupportClassroomWidget;
        EnterAs(kSupport, kRoleTechnicalSupport);
        presenter_ = new TechnicalSupportClassroomPresenter(view, model_);
        WaitOnline(kSupport);
        Peer(kStudent);  // staff stay in the call while a student is there
        WaitOnline(kStudent);
    }
    const uint own = own_;
    auto teacher = Peer(kTeacher);
    auto adviser = Peer(kAdviser);
    WaitOnline(kTeacher);
    WaitOnline(kAdviser);
    AvCallEngineCallback* engine = AvCallEngineCallbackQtImpl::GetInstance();

    // camera switched off by the teacher before it is named again: its tile
    // shows the pictures
    const std::pair<bool, bool> cases[] = {{false, true}, {true, false}};
    for (const auto& [switched_off, shown] : cases) {
        SCOPED_TRACE(switched_off ? "camera switched off" : "camera on");
        SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
        ASSERT_TRUE(test::WaitUntil(
            [&] { return view->GetSpeakerId() == kTeacher && model_->IsInAvChannel(own); }, 5000));
        engine->OnFirstRemoteVideoDecoded(kTeacher, 320, 240, 40);
        ASSERT_TRUE(test::WaitUntil([&] { return view->GetUserCameraOpenState(kTeacher); }, 5000));
        if (switched_off)
            engine->OnUserMuteVideo(kTeacher, true);

        // The adviser speaks a while, then the teacher again.
        SendAs(*adviser, kAdviser, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kAdviser); });
        ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kAdviser; }, 5000));
        EXPECT_EQ(view->GetVideoChatWidget()->GetMainVideoWindowId(kTeacher), WId(0)) << "the tile went";
        SendAs(*teacher, kTeacher, [](NotifyMsgManager& side) { side.SendCurrentSpeaker(kTeacher); });
        ASSERT_TRUE(test::WaitUntil([&] { return view->GetSpeakerId() == kTeacher; }, 5000));
        EXPECT_EQ(view->GetUserCameraOpenState(kTeacher), shown);
        if (switched_off)
            engine->OnUserMuteVideo(kTeacher, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FreshSpeakerTileTest,
                         ::testing::Values(kRoleStudent, kRoleTechnicalSupport));

}  // namespace
}  // namespace velqo
