// One lesson presenter against a scripted peer: a bare MQTT client that
// speaks the classroom wire through a private broker, sends envelope texts
// and peer texts, and checks what the presenter's real engine publishes.
#include "mediacall/avc_engine_manager.h"
#include "mirolan/classroom/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/chatcallback.h"
#include "mirolan/classroom/classroom_message.h"
#include "mirolan/classroom/classroom_presenter.h"
#include "mirolan/classroom/classroom_widget.h"
#include "mirolan/classroom/handwrite_device_callback_impl.h"
#include "mirolan/classroom/notify_msg_manager.h"
#include "mirolan/classroom/prase_msg_manager.h"
#include "mirolan/devicetest/device_config.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/libuiparts/message_answers.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace velqo {
namespace {

namespace topics = sigsdk::topics;

// These uids double as broker accounts: Peer() turns 200 into account "200" with key "sk-200". A
// new uid therefore also needs an entry in the Provision call of SetUpTestSuite.
constexpr uint kTeacher = 100;
constexpr uint kStudent = 200;
constexpr uint kStranger = 300;

// Records the view operations the checks below look at.
class RecordingClassroomWidget : public ClassroomWidget {
public:
    void SetUserOnlineState(uint uid, int state) override { online_states.append({uid, state}); }
    void OnInkboardPoint(pen_info point) override
    {
        points.append(point.x);
        // Kept next to the point so that the pen test can tell on which thread the sample was
        // delivered.
        point_threads.append(QThread::currentThread());
    }
    QList<QPair<uint, int>> online_states;
    QList<int> points;
    QList<QThread*> point_threads;
};

// Keeps the engine events the presenter reports to the backend.
class ReportingPresenter : public ClassroomPresenter {
public:
    using ClassroomPresenter::ClassroomPresenter;
    QStringList reports;

protected:
    void ReportEngineEvent(const std::string& type, int code) override
    {
        // One entry per event as "type code", for example "pc-OnError 135", so a test can compare
        // the whole sequence as a list of strings.
        reports << QString::fromStdString(type) + " " + QString::number(code);
    }
};

// The box texts seen, answered with answer.
class Boxes {
public:
    // Runs while a modal dialog is open. Dialogs that are not message boxes get 0 and leave no
    // text; a box without the wanted button is closed from its title bar, so one answer serves for
    // questions and for plain notices.
    explicit Boxes(QMessageBox::StandardButton answer)
        : answerer_([this, answer](QObject* dialog) {
              MessageWidget* box = test::AsBox(dialog);
              if (!box)
                  return 0;
              texts.append(box->GetTextWidget()->text());
              return test::BoxButton(box, answer) ? test::Click(box, answer) : test::CloseFromTitleBar(box);
          })
    {
    }
    // Declared before answerer_, so it is built earlier and destroyed later than the handler that
    // appends to it.
    QStringList texts;

private:
    test::ScopedModalAnswerer answerer_;
};

// Shares one broker among the tests of the suite, while the engine is initialised and released
// around each test. A test calls StartLesson to build the presenter and Peer to add scripted
// clients, then compares what those clients received with the model and view.
class ClassroomPresenterTest : public ::testing::Test {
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

    void SetUp() override
    {
        GetAvcEngineManagerInstance()->Init(ChatEngineCallbackQtImpl::GetInstance(),
                                            AvCallEngineCallbackQtImpl::GetInstance(), true);
        // Lets StartLesson lead straight to a signalling login; with the flag set, the login waits
        // for OnFirstDeviceTest.
        DeviceConfig().SetFirst(false);
    }
    void TearDown() override
    {
        // The presenter goes before the engine is released. If a test has already had it deleted,
        // the QPointer is null and this delete does nothing.
        delete presenter_.data();
        GetAvcEngineManagerInstance()->Release();
    }

    // The teacher's lesson with the student as its peer; own uid own.
    void StartLesson(uint own, int role, bool reporting = false)
    {
        // The user and room data are put in place before the presenter is constructed. Login then
        // completes asynchronously, so tests call WaitOnline before they rely on the channel.
        test::EnterLesson(own, role, "course-43");
        ClassroomAllAgoraUid::Data uids;
        uids.teaAgoraUid = kTeacher;
        uids.stuAgoraUid = kStudent;
        UserManager::GetInstance()->SetAllAgoraUid(uids);
        EnterCourseRoomResponse room;
        room.data.signallingChannelId = test::kLessonChannel;
        // Has to equal the key provisioned for this account, so own must be one of the provisioned
        // uids.
        room.data.signalingKey = "sk-" + std::to_string(own);
        UserManager::GetInstance()->SetClassRoomModuleInfo(room);
        UserManager::GetInstance()->SetCourseUuid("course-43");
        UserManager::GetInstance()->SetAllAgoraUid(uids);

        view_ = new RecordingClassroomWidget;
        model_ = new ClassroomModel;
        presenter_ =
            reporting ? new ReportingPresenter(view_, model_) : new ClassroomPresenter(view_, model_);
        test::FillRoster(*model_);
    }

    // A scripted member of the lesson's channel.
    std::unique_ptr<test::RawMqttClient> Peer(uint uid, bool join)
    {
        // Subscriptions come before the presence message, so that what the presenter sends in
        // reaction to the join is not missed. With join false the client can exchange peer texts
        // without announcing itself in the channel.
        const std::string account = std::to_string(uid);
        auto peer = std::make_unique<test::RawMqttClient>(broker_->Port(), account, "sk-" + account);
        EXPECT_EQ(peer->Connect(), 0);
        peer->Subscribe(topics::ChannelMessageFilter(test::kLessonChannel));
        peer->Subscribe(topics::PeerFilter(account));
        peer->Subscribe(topics::ChannelPresenceFilter(test::kLessonChannel));
        if (join)
            peer->Publish(topics::ChannelPresence(test::kLessonChannel, account), account, true);
        return peer;
    }

    // The codes of the presenter's channel messages the peer holds, and its
    // peer texts, in arrival order.
    static QStringList Codes(const test::RawMqttClient& peer)
    {
        QStringList codes;
        // Fixed to the teacher's topic, so this helper fits lessons where the presenter runs as
        // the teacher. Payloads that ReadEnvelope rejects are skipped.
        const std::string from = topics::ChannelMessage(test::kLessonChannel, std::to_string(kTeacher));
        for (const auto& [topic, payload] : peer.Messages()) {
            ClassroomMessage message;
            if (topic == from && ReadEnvelope(payload, &message))
                codes << QString::fromStdString(message.methodtype);
        }
        return codes;
    }
    static QStringList PeerTexts(const test::RawMqttClient& peer, uint receiver, uint sender)
    {
        QStringList texts;
        // The topic names the receiver first: Peer("100", "200") carries texts from 200 to 100.
        for (const auto& [topic, payload] : peer.Messages())
            if (topic == topics::Peer(std::to_string(receiver), std::to_string(sender)))
                texts << QString::fromStdString(payload);
        return texts;
    }

    void WaitOnline(uint uid)
    {
        // A timeout is a fatal failure, but the assertion returns from this helper and not from
        // the calling test.
        ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(uid); }, 5000))
            << uid << " never came online";
    }

    static test::MosquittoBroker* broker_;
    RecordingClassroomWidget* view_ = nullptr;
    ClassroomModel* model_ = nullptr;
    // Becomes null when the presenter is destroyed, which the finish test checks and TearDown
    // relies on.
    QPointer<ClassroomPresenter> presenter_;
};

test::MosquittoBroker* ClassroomPresenterTest::broker_ = nullptr;

TEST_F(ClassroomPresenterTest, RosterSpeakerBoardSizeAndTheFinishHandshakeWithTheScriptedPeer)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    ASSERT_EQ(model_->GetSpeakerUid(), kTeacher);

    // A newcomer while the teacher speaks learns speaker and board.
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    // The wait ends at three codes, but the comparison takes the full list, so a wrong order or an
    // extra message already received fails too.
    EXPECT_EQ(Codes(*student), (QStringList{"26", "14", "26"}));

    presenter_->SetBoardSize(0, 800, 600, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 7; }, 5000));
    // Skips the three codes from the join; the size change has to add exactly these four, which
    // makes the seven waited for.
    EXPECT_EQ(Codes(*student).mid(3), (QStringList{"12", "08", "12", "14"}));

    // The student asks to finish; a third account's request is ignored.
    Boxes boxes(QMessageBox::Yes);
    // Not announced in the channel, yet able to send peer texts. Its "00" goes out ahead of the
    // student's, and the box list with a single entry shows that it raised no question.
    auto stranger = Peer(kStranger, false);
    stranger->Publish(topics::Peer("100", "300"), "00");
    student->Publish(topics::Peer("100", "200"), "00");
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() == 1; }, 5000));
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher), QStringList{"ok"});
    EXPECT_EQ(boxes.texts, QStringList{"对方请求下课？是否同意?"}) << "one question, for the student only";

    // The teacher asks; the student agrees; the teacher leaves the channel.
    model_->SetStarted(true);
    presenter_->OnFinishCourse(false);
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() == 2; }, 5000));
    // The list still holds the earlier "ok", so the teacher's own request is its second entry.
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher).last(), "00");
    // Set up before the student answers, so the signal cannot be emitted unseen.
    QSignalSpy finish(presenter_.data(), &ClassroomPresenter::SigHttpRequestFinishCourse);
    student->Publish(topics::Peer("100", "200"), "ok");
    ASSERT_TRUE(test::WaitUntil([&] { return finish.count() == 1; }, 5000));
    EXPECT_TRUE(finish.first().at(0).toBool());
    EXPECT_TRUE(model_->IsFinished());
    // The Boxes object from the first half is still answering, so this notice is closed and
    // recorded by it as well.
    EXPECT_TRUE(boxes.texts.contains("对方同意了您的下课请求"));
    const std::string presence = topics::ChannelPresence(test::kLessonChannel, "100");
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const auto messages = student->Messages();
            return std::any_of(messages.begin(), messages.end(),
                               [&](const auto& m) { return m.first == presence && m.second.empty(); });
        },
        5000))
        << "the teacher's presence is emptied when it leaves";

    // Closing the window ends the lesson; the presenter goes later.
    QSignalSpy exit(presenter_.data(), &ClassroomPresenter::SigExit);
    QObject shell;
    ClassroomPresenter* lesson = presenter_.data();
    // Runs directly inside the signal, while close() is still on the stack, hence deleteLater and
    // not delete. The presenter must survive until close() has returned.
    QObject::connect(lesson, &ClassroomPresenter::SigExit, &shell, [lesson] { lesson->deleteLater(); });
    view_->close();
    EXPECT_EQ(exit.count(), 1);
    EXPECT_FALSE(presenter_.isNull()) << "never deleted inside the window's close handler";
    // Carries out the pending deletion here, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(presenter_.isNull());
}

TEST_F(ClassroomPresenterTest, TheSpeakerLeavingIsAnnouncedAndUnknownPeerTextsBlockNothing)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    model_->SetSpeaker(kTeacher, true);

    Boxes boxes(QMessageBox::No);
    // Both texts come from one client and arrive in this order. The single "no" therefore answers
    // the "00" and shows that "hello" got no reply and did not hold up the next text.
    teacher->Publish(topics::Peer("200", "100"), "hello");
    teacher->Publish(topics::Peer("200", "100"), "00");
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*teacher, kTeacher, kStudent).size() == 1; }, 5000));
    EXPECT_EQ(PeerTexts(*teacher, kTeacher, kStudent), QStringList{"no"});

    // An empty payload on the presence topic is how a member leaves; joining puts the account name
    // there.
    teacher->Publish(topics::ChannelPresence(test::kLessonChannel, "100"), "", true);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), 0u) << "no speaker once the speaker left";
    EXPECT_TRUE(view_->online_states.contains({kTeacher, 2}));
}

// Ticks are driven by hand. Of four requests the first and the last go out; the second and third
// fall in the lock-out. The third comes after tick 29 and the lock still opens at tick 30, so a
// refused request does not restart the count.
TEST_F(ClassroomPresenterTest, AFinishRequestIsLockedOutFor30Ticks)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);

    presenter_->SendExitClassroomRequest(kStudent);
    presenter_->SendExitClassroomRequest(kStudent);
    for (int tick = 0; tick < 29; ++tick)
        presenter_->OnTimerTask();
    EXPECT_FALSE(presenter_->IsFinishRequestAllowed());
    presenter_->SendExitClassroomRequest(kStudent);
    presenter_->OnTimerTask();
    EXPECT_TRUE(presenter_->IsFinishRequestAllowed());
    presenter_->SendExitClassroomRequest(kStudent);

    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() >= 2; }, 5000));
    // That no third text comes can be shown only by waiting a while, here 300 ms after the second.
    EXPECT_FALSE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() > 2; }, 300));
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher), (QStringList{"00", "00"}))
        << "the requests in the lock-out are refused";
}

TEST_F(ClassroomPresenterTest, FinishCourseAnswersShowTheirMessage)
{
    StartLesson(kTeacher, kRoleTeacher);
    struct Case {
        int code;
        bool error;
        std::string course;
        QString shown;
    };
    // Codes 600 to 602 show a fixed network text and ignore the server's message, while 500 shows
    // that message. A reply for another course opens no box, although it carries an error; the
    // null QString stands for that.
    const Case cases[] = {
        {600, true, "course-43", "网络异常!"}, {601, true, "course-43", "网络异常!"},
        {602, true, "course-43", "网络异常!"}, {500, true, "course-43", "服务器忙"},
        {0, true, "other-course", QString()},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so texts starts empty.
        Boxes boxes(QMessageBox::Ok);
        FinishCourseResponse reply;
        reply.hasError = c.error;
        reply.code = c.code;
        reply.message = "服务器忙";
        reply.data.courseUuid = c.course;
        presenter_->OnFinishCourseHttpResponse(reply);
        EXPECT_EQ(boxes.texts, c.shown.isNull() ? QStringList() : QStringList{c.shown}) << c.code;
    }
}

TEST_F(ClassroomPresenterTest, NoSignallingLoginWhileTheFirstDeviceTestIsDue)
{
    // Has to precede StartLesson, since it replaces the false that SetUp stored.
    DeviceConfig().SetFirst(true);
    QSignalSpy login(ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogin);
    StartLesson(kTeacher, kRoleTeacher);
    EXPECT_FALSE(test::WaitUntil([&] { return login.count() > 0; }, 300));
    // Finishing the device test both starts the held-back login and clears the stored flag.
    presenter_->OnFirstDeviceTest();
    ASSERT_TRUE(test::WaitUntil([&] { return login.count() == 1; }, 5000));
    EXPECT_FALSE(DeviceConfig().IsFirst());
    WaitOnline(kTeacher);
}

TEST_F(ClassroomPresenterTest, AMessageArrivingDuringAQuestionIsHandledAfterIt)
{
    StartLesson(kTeacher, kRoleTeacher);
    // The student's side writes the two messages.
    test::SentMessages wire;
    NotifyMsgManager student_side(&wire);
    student_side.SetModel(model_);
    student_side.SendRequestSpeaker();
    student_side.SendChat(QStringLiteral("你好"));
    ASSERT_EQ(wire.Texts().size(), 2u);
    const QString request = QString::fromStdString(wire.Texts()[0]);
    const QString chat = QString::fromStdString(wire.Texts()[1]);
    const QString channel = QString::fromStdString(test::kLessonChannel);

    QSignalSpy chats(presenter_->GetParser(), &PraseMsgManager::SigChatMessage);
    // Starts at -1 so that the 0 expected later also proves the handler ran.
    int chats_during_question = -1;
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        MessageWidget* box = test::AsBox(dialog);
        if (!box)
            return 0;
        // The next message comes while the question is open.
        presenter_->OnMessageChannelReceive(channel, "200", kStudent, chat);
        chats_during_question = chats.count();
        return test::Click(box, QMessageBox::Yes);
    });
    presenter_->OnMessageChannelReceive(channel, "200", kStudent, request);
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(chats_during_question, 0) << "the chat line waits for the question";
    // Checked without any wait, so the chat line has to be handled before the outer call returns.
    EXPECT_EQ(chats.count(), 1);
}

TEST_F(ClassroomPresenterTest, ALostSignallingLoginOffersToReconnect)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    int prompts = 0;
    // Accepts the first prompt and declines later ones, so a single function covers both answers.
    ClassroomPresenter::SetReconnectPrompt([&](QWidget*, int) { return ++prompts == 1; });
    QSignalSpy login(ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogin);

    // Code 7 takes the members offline without a prompt, whereas 102 below does prompt; a failed
    // login with 201 prompts as well.
    presenter_->OnLogout(7);
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(model_->IsOnline(kTeacher)) << "every member is marked offline";
    EXPECT_TRUE(view_->online_states.contains({kStudent, 2}));

    presenter_->OnLogout(102);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(test::WaitUntil([&] { return login.count() >= 1; }, 5000)) << "the user asked to reconnect";
    presenter_->OnLogin(201, kTeacher);
    EXPECT_EQ(prompts, 2) << "declined: no new login";
    // The prompt is static and outlives this test, while its lambda refers to the local prompts,
    // so it must be removed before the function ends.
    ClassroomPresenter::SetReconnectPrompt(nullptr);
}

TEST_F(ClassroomPresenterTest, EngineEventsAreReportedToTheBackend)
{
    StartLesson(kTeacher, kRoleTeacher, true);
    // Valid because StartLesson was called with reporting set to true; otherwise the object is a
    // plain ClassroomPresenter.
    auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
    WaitOnline(kTeacher);
    presenter_->OnAVUserJoin(QString(), kTeacher);
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher)) << "an empty channel is no join";
    presenter_->OnAVUserJoin("av-lesson-41", kTeacher);
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher));
    presenter_->OnError(135, "join", "refused");
    presenter_->LeaveAvCall();
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher));
    // The first two entries come from the real login and channel join, the rest from the direct
    // calls above. The join with an empty channel leaves no entry.
    EXPECT_EQ(lesson->reports, (QStringList{"pc-OnLogin 0", "pc-OnChannelJoin 0", "pc-OnJoinAVChannel 0",
                                            "pc-OnError 135", "pc-OnLeaveAVChannel 0"}));
}

TEST_F(ClassroomPresenterTest, PenSamplesReachTheWindowOnTheUserInterfaceThread)
{
    StartLesson(kTeacher, kRoleTeacher);
    HandwriteDeviceCallbackImpl callback(presenter_.data());
    std::thread pen([&] {
        for (unsigned short x = 1; x <= 3; ++x) {
            pen_info sample;
            sample.x = x;
            callback.OnPointData(sample);
        }
    });
    // Joining before any wait means the callback must return without help from this thread; one
    // that waited for the user interface would hang here.
    pen.join();
    ASSERT_TRUE(test::WaitUntil([&] { return view_->points.size() == 3; }, 2000));
    EXPECT_EQ(view_->points, (QList<int>{1, 2, 3}));
    for (QThread* thread : view_->point_threads)
        EXPECT_EQ(thread, QThread::currentThread());
    HandwriteDeviceCallbackImpl unbound(nullptr);
    unbound.OnPointData(pen_info());
    // Gives a wrongly queued sample the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->points.size(), 3) << "a callback without a presenter passes nothing on";
}

}  // namespace
}  // namespace velqo
