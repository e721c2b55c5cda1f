// The lesson's start, roster, speaker, finish handshake and engine reports,
// one presenter against a scripted peer.
#include "libbedrock/storage_alarm.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/classroom/protocol/classroom_time.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/lesson/handwrite_device_callback_impl.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <thread>

namespace velqo::presenter_test {
namespace {

// The backend's answer to the lesson's finish request: taken, or lost to
// the network.
FinishCourseResponse FinishAnswer(bool taken)
{
    FinishCourseResponse reply;
    reply.hasError = !taken;
    reply.code = taken ? 0 : 600;
    reply.data.courseUuid = "course-43";
    return reply;
}

TEST_F(ClassroomPresenterTest, RosterSpeakerBoardSizeAndTheFinishHandshakeWithTheScriptedPeer)
{
    StartLesson(kTeacher, kRoleTeacher, true);
    auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    ASSERT_EQ(model_->GetSpeakerUid(), kTeacher);

    // A newcomer while the teacher speaks learns speaker and board.
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    EXPECT_EQ(Codes(*student), (QStringList{"26", "14", "26"}));

    presenter_->SetBoardSize(0, 800, 600, true);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 7; }, 5000));
    EXPECT_EQ(Codes(*student).mid(3), (QStringList{"12", "08", "12", "14"}));

    // The student asks to finish; a third account's request is ignored.
    Boxes boxes(QMessageBox::Yes, true);
    auto stranger = Peer(kStranger, false);
    stranger->Publish(topics::Peer("100", "300"), "00");
    student->Publish(topics::Peer("100", "200"), "00");
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() == 1; }, 5000));
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher), QStringList{"ok"});
    EXPECT_EQ(boxes.texts, QStringList{"对方请求下课？是否同意?"}) << "one question, for the student only";

    // The teacher asks; the student agrees; the finish request goes out.
    model_->SetStarted(true);
    presenter_->OnFinishCourse(false);
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() == 2; }, 5000));
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher).last(), "00");
    QSignalSpy finish(presenter_.data(), &ClassroomPresenter::SigHttpRequestFinishCourse);
    student->Publish(topics::Peer("100", "200"), "ok");
    ASSERT_TRUE(test::WaitUntil([&] { return finish.count() == 1; }, 5000));
    EXPECT_TRUE(finish.first().at(0).toBool());
    EXPECT_TRUE(model_->IsFinished());
    EXPECT_TRUE(boxes.texts.contains("对方同意了您的下课请求"));
    EXPECT_EQ(lesson->finish_requests, QStringList{"course-43"});
    const std::string presence = topics::ChannelPresence(test::kLessonChannel, "100");
    const auto left = [&] {
        const auto messages = student->Messages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m) { return m.first == presence && m.second.empty(); });
    };
    EXPECT_FALSE(test::WaitUntil(left, 300)) << "still in the channel until the backend takes the finish";

    // The backend takes it: the teacher leaves the channel and the lesson's
    // window closes; the presenter goes later.
    QSignalSpy exit(presenter_.data(), &ClassroomPresenter::SigExit);
    QObject shell;
    QObject::connect(lesson, &ClassroomPresenter::SigExit, &shell, [lesson] { lesson->deleteLater(); });
    presenter_->OnFinishCourseHttpResponse(FinishAnswer(true));
    EXPECT_TRUE(boxes.texts.contains("已下课!"));
    EXPECT_EQ(boxes.forms, QStringList{"velqo::TeacherFeedbackWidget"});
    EXPECT_EQ(exit.count(), 1);
    EXPECT_FALSE(presenter_.isNull()) << "never deleted inside the window's close handler";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(presenter_.isNull());
    EXPECT_TRUE(test::WaitUntil(left, 5000)) << "the teacher's presence is emptied when it leaves";
    // The others learn that the lesson is over before the teacher goes.
    const auto messages = student->Messages();
    const std::string channel = topics::ChannelMessage(test::kLessonChannel, "100");
    const auto said_over = std::find_if(messages.begin(), messages.end(), [&](const auto& m) {
        ClassroomMessage message;
        return m.first == channel && ReadEnvelope(m.second, &message) && message.methodtype == "24";
    });
    const auto gone = std::find_if(messages.begin(), messages.end(),
                                   [&](const auto& m) { return m.first == presence && m.second.empty(); });
    EXPECT_LT(said_over, gone) << "\"24\" before the teacher's presence is emptied";
}

// The teacher's "24" ends the lesson on the other sides as their own end
// would, with no finish of their own; the same code from anyone else
// changes nothing.
TEST_F(ClassroomPresenterTest, TheTeachersFinishEndsTheLessonOfStudentAndStaff)
{
    const struct {
        uint own;
        int role;
        uint other;
    } sides[] = {{kStudent, kRoleStudent, kSupport}, {kSupport, kRoleTechnicalSupport, kStudent}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.role);
        StartLesson(side.own, side.role, true);
        auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
        model_->AddUser(kSupport, "support", kRoleTechnicalSupport);
        WaitOnline(side.own);
        auto teacher = Peer(kTeacher, true);
        auto other = Peer(side.other, true);
        WaitOnline(kTeacher);
        WaitOnline(side.other);
        Boxes boxes(QMessageBox::Yes, true);
        QSignalSpy exit(presenter_.data(), &ClassroomPresenter::SigExit);

        Say(*other, side.other, CODE_FINISH_CLASS, QJsonObject{{"time", 1}});
        EXPECT_FALSE(test::WaitUntil([&] { return !boxes.texts.isEmpty(); }, 500)) << "not the teacher's";
        EXPECT_TRUE(presenter_->IsLessonOpen());

        Say(*teacher, kTeacher, CODE_FINISH_CLASS, QJsonObject{{"time", 1}});
        ASSERT_TRUE(test::WaitUntil([&] { return exit.count() == 1; }, 5000));
        EXPECT_EQ(boxes.texts, QStringList{"已下课!"});
        EXPECT_FALSE(presenter_->IsLessonOpen());
        EXPECT_TRUE(model_->IsFinished());
        EXPECT_TRUE(lesson->finish_requests.isEmpty()) << "the teacher's finish is taken already";
        const std::string presence = topics::ChannelPresence(test::kLessonChannel, std::to_string(side.own));
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                const auto messages = teacher->Messages();
                return std::any_of(messages.begin(), messages.end(),
                                   [&](const auto& m) { return m.first == presence && m.second.empty(); });
            },
            5000))
            << "it left the channel";
        delete presenter_.data();
    }
}

// The agreed finish: the teacher agrees to the student's request, and the
// student's "24", sent as it ends its side, makes the teacher finish the
// lesson for all as its own finish does (backend finish, "24" to all,
// "已下课!", its form). Support's "24" changes nothing, nor the student's
// before the agreement or once the lock-out's 30 ticks have passed.
TEST_F(ClassroomPresenterTest, TheStudentsEndOfAnAgreedFinishEndsTheLessonForAll)
{
    StartLesson(kTeacher, kRoleTeacher, true);
    auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
    model_->AddUser(kSupport, "support", kRoleTechnicalSupport);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    auto support = Peer(kSupport, true);
    WaitOnline(kStudent);
    WaitOnline(kSupport);
    model_->SetStarted(true);
    Boxes boxes(QMessageBox::Yes, true);
    QSignalSpy exit(presenter_.data(), &ClassroomPresenter::SigExit);
    const QJsonObject over{{"time", 1}};
    const auto agreed = [&](int times) {
        student->Publish(topics::Peer("100", "200"), "00");
        return test::WaitUntil([&] { return PeerTexts(*student, kStudent, kTeacher).size() == times; }, 5000);
    };
    const auto finish_asked = [&](int wait_ms) {
        return test::WaitUntil([&] { return !lesson->finish_requests.isEmpty(); }, wait_ms);
    };

    Say(*student, kStudent, CODE_FINISH_CLASS, over);
    ASSERT_TRUE(agreed(1));
    Say(*support, kSupport, CODE_FINISH_CLASS, over);
    EXPECT_FALSE(finish_asked(500)) << "the student's before the agreement, support's ever";
    // The agreement's time over: the student's word is its own again.
    for (int tick = 0; tick < FinishHandshake::kLockoutSeconds; ++tick)
        presenter_->OnTimerTask();
    Say(*student, kStudent, CODE_FINISH_CLASS, over);
    EXPECT_FALSE(finish_asked(500)) << "after the lock-out";
    EXPECT_TRUE(presenter_->IsLessonOpen());
    EXPECT_FALSE(model_->IsFinished());

    ASSERT_TRUE(agreed(2));
    EXPECT_EQ(PeerTexts(*student, kStudent, kTeacher), (QStringList{"ok", "ok"}));
    Say(*student, kStudent, CODE_FINISH_CLASS, over);
    ASSERT_TRUE(finish_asked(5000));
    EXPECT_EQ(lesson->finish_requests, QStringList{"course-43"});
    EXPECT_TRUE(model_->IsFinished());
    EXPECT_EQ(boxes.texts, (QStringList{"对方请求下课？是否同意?", "对方请求下课？是否同意?"}))
        << "nothing else asked";

    presenter_->OnFinishCourseHttpResponse(FinishAnswer(true));
    EXPECT_EQ(boxes.texts.last(), "已下课!");
    EXPECT_EQ(boxes.forms, QStringList{"velqo::TeacherFeedbackWidget"});
    EXPECT_EQ(exit.count(), 1);
    EXPECT_FALSE(presenter_->IsLessonOpen());
    EXPECT_TRUE(test::WaitUntil([&] { return Codes(*support).contains("24"); }, 5000))
        << "support hears the teacher's finish";
}

// A finish the backend does not take leaves the lesson as it was: still in
// the channel, messages still arriving; "下课" then sends the finish again
// with no new handshake, whatever asked for the first one.
TEST_F(ClassroomPresenterTest, AFinishWhoseRequestFailsLeavesTheLessonUsable)
{
    enum class FirstFinish { kHandshake, kClock, kLessonOverQuestion };
    for (const FirstFinish first :
         {FirstFinish::kHandshake, FirstFinish::kClock, FirstFinish::kLessonOverQuestion}) {
        SCOPED_TRACE(static_cast<int>(first));
        StartLesson(kTeacher, kRoleTeacher, true);
        auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
        WaitOnline(kTeacher);
        presenter_->SetSpeaker(true);
        auto student = Peer(kStudent, true);
        WaitOnline(kStudent);
        model_->SetStarted(true);
        Boxes boxes(QMessageBox::Yes, true);
        switch (first) {
            case FirstFinish::kHandshake:
                presenter_->OnFinishCourse(false);
                ASSERT_TRUE(test::WaitUntil(
                    [&] { return PeerTexts(*student, kStudent, kTeacher).contains("00"); }, 5000));
                student->Publish(topics::Peer("100", "200"), "ok");
                break;
            case FirstFinish::kClock:
                // The lesson's time runs out.
                model_->SetFinished(true);
                emit presenter_->GetLessonClock()->SigHttpRequestFinishCourse(true);
                break;
            case FirstFinish::kLessonOverQuestion:
                // Over by the clock, the student seen gone: "确定离开教室?".
                model_->SetFinished(true);
                model_->SetUserOnline(kStudent, false);
                presenter_->OnFinishCourse(false);
                EXPECT_TRUE(boxes.texts.contains("确定离开教室?"));
                model_->SetUserOnline(kStudent, true);
                break;
        }
        ASSERT_TRUE(test::WaitUntil([&] { return lesson->finish_requests.size() == 1; }, 5000))
            << boxes.texts.join(", ").toStdString();
        const int handshakes = PeerTexts(*student, kStudent, kTeacher).count("00");

        presenter_->OnFinishCourseHttpResponse(FinishAnswer(false));
        EXPECT_TRUE(boxes.texts.contains("网络异常!"));
        EXPECT_TRUE(presenter_->IsLessonOpen());
        // Still joined: a chat line of the student reaches the lesson.
        const int lines = view_->chat_lines.size();
        Say(*student, kStudent, CODE_IM,
            QJsonObject{{"msg", QStringLiteral("还在吗")}, {"role", kRoleStudent}, {"time", 1}});
        EXPECT_TRUE(test::WaitUntil([&] { return view_->chat_lines.size() > lines; }, 5000))
            << "the lesson still hears its channel";

        // "下课" again: the finish goes out again, with no new handshake.
        boxes.texts.clear();
        presenter_->RequestLeaveClassroom();
        ASSERT_EQ(lesson->finish_requests.size(), 2);
        // Asked again while the request is on its way: nothing more is sent.
        presenter_->RequestLeaveClassroom();
        EXPECT_EQ(lesson->finish_requests.size(), 2);
        EXPECT_FALSE(test::WaitUntil(
            [&] { return PeerTexts(*student, kStudent, kTeacher).count("00") > handshakes; }, 300));
        QSignalSpy exit(presenter_.data(), &ClassroomPresenter::SigExit);
        presenter_->OnFinishCourseHttpResponse(FinishAnswer(true));
        EXPECT_TRUE(boxes.texts.contains("已下课!"));
        EXPECT_EQ(boxes.forms, QStringList{"velqo::TeacherFeedbackWidget"});
        EXPECT_EQ(exit.count(), 1);
        EXPECT_FALSE(presenter_->IsLessonOpen());
        delete presenter_.data();
    }
}

TEST_F(ClassroomPresenterTest, TheSpeakerLeavingIsAnnouncedAndUnknownPeerTextsBlockNothing)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    model_->SetSpeaker(kTeacher, true);

    Boxes boxes(QMessageBox::No);
    teacher->Publish(topics::Peer("200", "100"), "hello");
    teacher->Publish(topics::Peer("200", "100"), "00");
    ASSERT_TRUE(test::WaitUntil([&] { return PeerTexts(*teacher, kTeacher, kStudent).size() == 1; }, 5000));
    EXPECT_EQ(PeerTexts(*teacher, kTeacher, kStudent), QStringList{"no"});

    teacher->Publish(topics::ChannelPresence(test::kLessonChannel, "100"), "", true);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    EXPECT_EQ(model_->GetSpeakerUid(), 0u) << "no speaker once the speaker left";
    EXPECT_TRUE(view_->online_states.contains({kTeacher, 2}));
}

TEST_F(ClassroomPresenterTest, WhileNobodySpeaksAMemberKeepingABoardHandsItToANewcomer)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    // A blank board is no news to a newcomer.
    auto monitor = Peer(kStranger, true);
    WaitOnline(kStranger);
    // The teacher left and comes back: the student's stroke, kept with its
    // page, goes to the teacher in the board state.
    auto stroke = std::make_shared<PaintStroke>();
    stroke->SetPoints({QPoint(10, 10), QPoint(60, 40)});
    CoursewaresManager::GetInstance()->AddPageStroke(CoursewaresManager::kWhiteBoardId, 0, stroke);
    ASSERT_EQ(model_->GetSpeakerUid(), 0u);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    ASSERT_TRUE(test::WaitUntil([&] { return !Codes(*teacher, kStudent).isEmpty(); }, 5000));
    EXPECT_EQ(Codes(*teacher, kStudent), QStringList{"14"});
    QJsonObject state;
    ASSERT_TRUE(ParsePayloadObject(Messages(*teacher, kStudent).front().methodparam, &state));
    EXPECT_FALSE(state.value("drawData").toString().isEmpty()) << "the stroke travels with the board";
    // The board state goes to the whole channel: the monitor gets it too,
    // maybe a moment after the teacher.
    EXPECT_TRUE(test::WaitUntil([&] { return !Codes(*monitor, kStudent).isEmpty(); }, 5000));
    EXPECT_EQ(Codes(*monitor, kStudent), QStringList{"14"})
        << "the monitor's arrival, before the stroke, was not answered";

    // While somebody speaks, only the speaker tells newcomers the board.
    model_->SetSpeaker(kTeacher, true);
    auto other = Peer(kOtherStudent, true);
    // A member outside the roster: its arrival is handled all the same.
    test::WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(Codes(*teacher, kStudent), QStringList{"14"});
}

// The teacher who stayed brings a student entering again back to the whole
// board: every open courseware ("09"), every page with ink and every open
// tab not shown ("10"), the page shown ("14", with the grant), and the
// grant ("15"), between the two "26".
TEST_F(ClassroomPresenterTest, TheSpeakerHandsTheWholeBoardToAMemberComingBack)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    model_->SetSpeaker(kTeacher, true);
    presenter_->SendDrawAuth(true);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    ASSERT_TRUE(boards->OpenWhiteBoardTab(1));
    auto ink = [](int x) {
        auto stroke = std::make_shared<PaintStroke>();
        stroke->context.draw_mode = CODE_DRAW;
        stroke->points = {QPoint(x, 10), QPoint(x + 50, 40)};
        return stroke;
    };
    boards->AddPageStroke(CoursewaresManager::kWhiteBoardId, 1, ink(10));
    test::OpenCourseware("cw-h", 3);
    boards->AddPageStroke("cw-h", 0, ink(20));
    boards->GetCurrent()->SetCurrentPage(2);
    ASSERT_TRUE(test::WaitUntil([&] { return presenter_->GetNotifier()->WaitingAnswers() == 0; }, 5000));

    auto student = Peer(kStudent, true);
    const QStringList expected{"26", "09", "10", "10", "10", "14", "15", "26"};
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= expected.size(); }, 5000))
        << Codes(*student).join(' ').toStdString();
    EXPECT_EQ(Codes(*student).mid(Codes(*student).size() - expected.size()), expected);
    const std::vector<ClassroomMessage> sent = Messages(*student);
    const auto handed = std::vector<ClassroomMessage>(sent.end() - expected.size(), sent.end());
    EXPECT_EQ(handed[1].methodparam, "cw-h");
    QStringList pages;
    for (int i = 2; i <= 4; ++i) {
        QJsonObject page;
        ASSERT_TRUE(ParsePayloadObject(handed[i].methodparam, &page));
        pages << page.value("courseId").toString() + " " + QString::number(page.value("pageNum").toInt());
    }
    EXPECT_EQ(pages, (QStringList{"cw-h 0", "whiteboard 0", "whiteboard 1"}));
    QJsonObject state;
    ASSERT_TRUE(ParsePayloadObject(handed[5].methodparam, &state));
    EXPECT_EQ(state.value("coursewareId").toString(), "cw-h");
    EXPECT_EQ(state.value("pageNum").toString(), "2");
    EXPECT_TRUE(state.value("authDraw").toBool());
}

// A student's stroke whose send failed goes again, to the page it was drawn
// on, once the student is back in a channel where others are; one that
// went is not sent twice, and one cleared meanwhile stays gone.
TEST_F(ClassroomPresenterTest, AStrokeWhoseSendFailedGoesAgainOnceBack)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    model_->SetSpeaker(kTeacher, true);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    ASSERT_TRUE(boards->OpenWhiteBoardTab(1));
    boards->Open(CoursewaresManager::kWhiteBoardId, 1);
    PaintArea* board = view_->GetPaintArea();
    auto draw = [&](int x) {
        auto stroke = std::make_shared<PaintStroke>();
        stroke->context.draw_mode = CODE_DRAW;
        stroke->points = {QPoint(x, 10), QPoint(x + 50, 40)};
        stroke->point_times = {1, 2};
        board->AddSelfDraw(stroke);
        return stroke;
    };
    ASSERT_TRUE(test::WaitUntil([&] { return presenter_->GetNotifier()->WaitingAnswers() == 0; }, 5000));
    const auto went = draw(10);
    presenter_->SendDrawItem(went);
    ASSERT_TRUE(test::WaitUntil([&] { return presenter_->GetNotifier()->WaitingAnswers() == 0; }, 5000));
    const auto failed = draw(100);
    presenter_->SendDrawItem(failed);
    presenter_->OnMessageSend(1009, QString());  // before the engine's own answer
    const auto cleared = draw(200);
    presenter_->SendDrawItem(cleared);
    presenter_->OnMessageSend(1001, QString());
    board->ClearAllDraw();
    board->AddSelfDraw(failed);
    // The board moved on to page 0 meanwhile.
    boards->Open(CoursewaresManager::kWhiteBoardId, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*teacher, kStudent).size() == 3; }, 5000));

    presenter_->OnChannelUserList(2, QStringList{"200", "100"}, QVariant());
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*teacher, kStudent).size() == 4; }, 5000));
    EXPECT_FALSE(test::WaitUntil([&] { return Codes(*teacher, kStudent).size() > 4; }, 500));
    QJsonObject again;
    ASSERT_TRUE(ParsePayloadObject(Messages(*teacher, kStudent).back().methodparam, &again));
    EXPECT_EQ(Messages(*teacher, kStudent).back().methodtype, CODE_DRAW);
    EXPECT_EQ(again.value("courseId").toString(), "whiteboard");
    EXPECT_EQ(again.value("page").toInt(), 1);
    EXPECT_TRUE(again.value("points").toString().startsWith("100,10,"))
        << again.value("points").toString().toStdString();
    // Nothing is left to send again.
    presenter_->OnChannelUserList(2, QStringList{"200", "100"}, QVariant());
    EXPECT_FALSE(test::WaitUntil([&] { return Codes(*teacher, kStudent).size() > 4; }, 500));
}

TEST_F(ClassroomPresenterTest, AMembersMicrophoneSwitchStaysShownWhileItsSoundIsReported)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    const auto sound = [&] { emit call->SigAudioVolumeIndication(kTeacher, 80, 80); };
    const auto quality = [&] { presenter_->OnAudioQuality(kTeacher, 1, 10, 0); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown_off;
    };
    const Step steps[] = {
        {"sound of a present member", sound, false},
        {"the member switches off", [&] { emit call->SigUserMuteAudio(kTeacher, true); }, true},
        {"a volume report after it", sound, true},
        {"a quality report after it", quality, true},
        {"the member switches on", [&] { emit call->SigUserMuteAudio(kTeacher, false); }, false},
        {"a volume report then", sound, false},
        {"the member leaves the call, switched off",
         [&] {
             emit call->SigUserMuteAudio(kTeacher, true);
             presenter_->OnUserOffline(kTeacher, 0);
         },
         true},
        {"and is heard again: its switch comes afresh", quality, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(view_->microphones_off.value(kTeacher), step.shown_off) << step.what;
    }
    teacher->Publish(topics::ChannelPresence(test::kLessonChannel, "100"), "", true);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    sound();
    EXPECT_TRUE(view_->microphones_off.value(kTeacher)) << "an absent member's microphone is off";
}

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
    const Case cases[] = {
        {600, true, "course-43", "网络异常!"}, {601, true, "course-43", "网络异常!"},
        {602, true, "course-43", "网络异常!"}, {500, true, "course-43", "服务器忙"},
        {0, true, "other-course", QString()},
    };
    for (const Case& c : cases) {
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
    DeviceConfig().SetFirst(true);
    QSignalSpy login(ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogin);
    StartLesson(kTeacher, kRoleTeacher);
    EXPECT_FALSE(test::WaitUntil([&] { return login.count() > 0; }, 300));
    presenter_->OnFirstDeviceTest();
    ASSERT_TRUE(test::WaitUntil([&] { return login.count() == 1; }, 5000));
    EXPECT_FALSE(DeviceConfig().IsFirst());
    WaitOnline(kTeacher);
}

TEST_F(ClassroomPresenterTest, AMessageArrivingDuringAQuestionIsHandledAfterIt)
{
    StartLesson(kTeacher, kRoleTeacher);
    // A second teacher asks to speak (only a teacher does); the student
    // writes a chat line.
    model_->AddUser(kSecondTeacher, "teacher2", kRoleTeacher);
    const QString request =
        QString::fromStdString(WriteEnvelope({CODE_SPEAKER_REQUEST, std::to_string(kSecondTeacher), ""}));
    test::SentMessages wire;
    NotifyMsgManager student_side(&wire);
    student_side.SetModel(model_);
    student_side.SendChat(QStringLiteral("你好"));
    ASSERT_EQ(wire.Texts().size(), 1u);
    const QString chat = QString::fromStdString(wire.Texts()[0]);
    const QString channel = QString::fromStdString(test::kLessonChannel);

    QSignalSpy chats(presenter_->GetParser(), &PraseMsgManager::SigChatMessage);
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
    presenter_->OnMessageChannelReceive(channel, "101", kSecondTeacher, request);
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(chats_during_question, 0) << "the chat line waits for the question";
    EXPECT_EQ(chats.count(), 1);
}

// A speaker request is asked in one box at a time and only when a teacher
// sent it: a student's account cannot open boxes on the teacher at will.
TEST_F(ClassroomPresenterTest, SpeakerRequestsNeverStackBoxes)
{
    StartLesson(kTeacher, kRoleTeacher);
    model_->AddUser(kSecondTeacher, "teacher2", kRoleTeacher);
    const QString channel = QString::fromStdString(test::kLessonChannel);
    auto request = [](uint from) {
        return QString::fromStdString(WriteEnvelope({CODE_SPEAKER_REQUEST, std::to_string(from), ""}));
    };
    int asked_during_box = 0;
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        MessageWidget* box = test::AsBox(dialog);
        if (!box)
            return 0;
        // More requests while the box is open, from the teacher and the
        // student.
        for (int i = 0; i < 3; ++i) {
            presenter_->OnMessageChannelReceive(channel, "101", kSecondTeacher, request(kSecondTeacher));
            presenter_->OnMessageChannelReceive(channel, "200", kStudent, request(kStudent));
        }
        QCoreApplication::processEvents();
        asked_during_box = answerer.count();
        return test::Click(box, QMessageBox::No);
    });
    presenter_->OnMessageChannelReceive(channel, "200", kStudent, request(kStudent));
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.count(), 0) << "a student's request opens nothing";
    presenter_->OnMessageChannelReceive(channel, "101", kSecondTeacher, request(kSecondTeacher));
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(asked_during_box, 1);
    // Answered, the next request is asked again.
    presenter_->OnMessageChannelReceive(channel, "101", kSecondTeacher, request(kSecondTeacher));
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.count(), 2);
}

TEST_F(ClassroomPresenterTest, ALostSignallingLoginOffersToReconnect)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    int prompts = 0;
    ClassroomPresenter::SetReconnectPrompt([&](QWidget*, int) { return ++prompts == 1; });
    QSignalSpy login(ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogin);

    presenter_->OnLogout(7);
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(model_->IsOnline(kTeacher)) << "every member is marked offline";
    EXPECT_TRUE(view_->online_states.contains({kStudent, 2}));

    EXPECT_EQ(presenter_->GetReconnectingNotice(), nullptr);
    presenter_->OnLogout(102);
    EXPECT_EQ(prompts, 1);
    // "再试一次": the lesson says it is connecting until the login answers.
    TransientMessage* notice = presenter_->GetReconnectingNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(test::WaitUntil([&] { return login.count() >= 1; }, 5000)) << "the user asked to reconnect";
    EXPECT_TRUE(test::WaitUntil([&] { return notice->isHidden(); }, 5000)) << "the login answered";
    presenter_->OnLogin(201, kTeacher);
    EXPECT_EQ(prompts, 2) << "declined: no new login";
    EXPECT_TRUE(notice->isHidden());
    ClassroomPresenter::SetReconnectPrompt(nullptr);
}

// Signalling lost for real: the lesson logs in again by itself while the
// window shows, and closes the window once a login succeeds; nobody clicks.
// The title bar's cross of the lost connection goes with it: alone in the
// lesson no call reports the network that would replace it.
TEST_F(ClassroomPresenterTest, ALostLoginComesBackWithoutAClickAndClosesTheWindow)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetBackgroundLoginInterval(200);
    // Taken on this thread, after the presenter has handled each.
    std::vector<int> logins;
    QObject receiver;
    QObject::connect(
        ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogin, &receiver,
        [&](int code, uint) { logins.push_back(code); }, Qt::QueuedConnection);
    QSignalSpy logout(ChatEngineCallbackQtImpl::GetInstance(), &ChatEngineCallbackQtImpl::sigLogout);
    CallEngineLibrary::Manager()->GetChatEngine()->Logout();
    ASSERT_TRUE(test::WaitUntil([&] { return logout.count() >= 1; }, 5000));

    QEventLoop window;
    int dismissed = 0;
    bool timed_out = false;
    const QPushButton* network = view_->GetTitleWidget()->GetNetworkButton();
    QString network_while_lost;
    ClassroomPresenter::SetReconnectPrompt(
        [&](QWidget*, int) {
            network_while_lost = network->styleSheet();
            QTimer::singleShot(10000, &window, [&] {
                timed_out = true;
                window.quit();
            });
            window.exec();
            return false;
        },
        [&] {
            ++dismissed;
            window.quit();
        });
    presenter_->OnLogout(102);
    EXPECT_FALSE(timed_out) << "the window stayed without a click";
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(presenter_->IsSignallingLost());
    ASSERT_TRUE(test::WaitUntil([&] { return !logins.empty(); }, 5000)) << "no login was made";
    EXPECT_EQ(logins.back(), 0);
    WaitOnline(kTeacher);
    EXPECT_TRUE(network_while_lost.contains(QStringLiteral("network_disconnet.png")))
        << network_while_lost.toStdString();
    EXPECT_TRUE(network->styleSheet().contains(QStringLiteral("network_7.png")))
        << "back, and still shown lost: " << network->styleSheet().toStdString();
    ClassroomPresenter::SetReconnectPrompt(nullptr);
}

// The shared toast shows the text.
bool ToastShows(const QString& text)
{
    QCoreApplication::processEvents();
    TransientMessage* toast = creatTransientMessage();
    if (!toast->isVisible())
        return false;
    const QList<QLabel*> labels = toast->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == text; });
}

// Whatever of the lesson's files fails to be written, from whatever thread,
// the user hears of it once a lesson, on the toast: no box stops the lesson.
TEST_F(ClassroomPresenterTest, AFailedWriteIsToldOnceALessonWithoutABox)
{
    const QString notice = QString::fromUtf8(StorageAlarm::kUserNotice);
    Boxes boxes(QMessageBox::Ok);
    for (int lesson = 0; lesson < 2; ++lesson) {
        SCOPED_TRACE(lesson);
        StartLesson(kTeacher, kRoleTeacher);
        HideSharedToast();
        std::thread([] {
            StorageAlarm::Instance()->Report("the board record", "database or disk is full");
        }).join();
        EXPECT_TRUE(test::WaitUntil([&] { return ToastShows(notice); }, 5000));
        HideSharedToast();
        StorageAlarm::Instance()->Report("the lesson recording", "No space left on device");
        StorageAlarm::Instance()->Report("the board record", "database or disk is full");
        EXPECT_FALSE(ToastShows(notice)) << "told once";
        EXPECT_TRUE(presenter_->IsLessonOpen());
        delete presenter_.data();
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The broker gave up a member's link, but the call still has it (its
// media still come): the member stays in the lesson, online with its
// picture, and leaves once the call lets it go. A member the call does not
// have leaves at once, as before.
TEST_F(ClassroomPresenterTest, AMemberTheCallStillHasLeavesOnlyWithTheCall)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    auto other = Peer(kStranger, true);
    WaitOnline(kTeacher);
    WaitOnline(kStranger);
    presenter_->OnCurrentSpeakerMsg(kTeacher);
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    emit call->SigUserJoined(kTeacher, 0);
    emit call->SigFirstRemoteVideoDecoded(kTeacher);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->cameras_off.value(kTeacher, true) == false; }, 5000));
    HideSharedToast();
    view_->online_states.clear();
    const auto shown_offline = [&](uint uid) { return view_->online_states.contains({uid, 2}); };
    const auto presence = [](uint uid) {
        return topics::ChannelPresence(test::kLessonChannel, std::to_string(uid));
    };

    // The broker drops both (as after a half-open link).
    teacher->Publish(presence(kTeacher), "", true);
    other->Publish(presence(kStranger), "", true);
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kStranger); }, 5000));
    EXPECT_TRUE(shown_offline(kStranger)) << "out of the call: gone at once";
    EXPECT_FALSE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 500)) << "held by the call";
    EXPECT_FALSE(shown_offline(kTeacher));
    EXPECT_FALSE(view_->cameras_off.value(kTeacher)) << "its picture stays";
    EXPECT_EQ(model_->GetSpeakerUid(), kTeacher);
    EXPECT_FALSE(ToastShows(QStringLiteral("主讲离开教室")));

    // Its presence back and lost again changes nothing shown.
    teacher->Publish(presence(kTeacher), std::to_string(kTeacher), true);
    QThread::msleep(200);
    teacher->Publish(presence(kTeacher), "", true);
    EXPECT_FALSE(
        test::WaitUntil([&] { return !model_->IsOnline(kTeacher) || shown_offline(kTeacher); }, 500));
    EXPECT_FALSE(view_->cameras_off.value(kTeacher));

    // The call lets it go: now it has left, muted and cleared.
    emit call->SigUserOffline(kTeacher, 1);
    EXPECT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
    EXPECT_TRUE(shown_offline(kTeacher));
    EXPECT_TRUE(view_->cameras_off.value(kTeacher));
    EXPECT_TRUE(view_->microphones_off.value(kTeacher));
    EXPECT_EQ(model_->GetSpeakerUid(), 0u);
    EXPECT_TRUE(ToastShows(QStringLiteral("主讲离开教室")));
    HideSharedToast();

    // Held again, then this side leaves the call: the call vouches for
    // nobody any more.
    teacher->Publish(presence(kTeacher), std::to_string(kTeacher), true);
    WaitOnline(kTeacher);
    emit call->SigUserJoined(kTeacher, 0);
    teacher->Publish(presence(kTeacher), "", true);
    EXPECT_FALSE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 500));
    presenter_->LeaveAvCall();
    EXPECT_TRUE(test::WaitUntil([&] { return !model_->IsOnline(kTeacher); }, 5000));
}

// This side's own signalling lost and back: the channel's user list, not a
// join, brings the members back. A member the call kept all along brings
// no first frame again, so the list shows the picture the call still has;
// one whose camera the call says is off stays without.
TEST_F(ClassroomPresenterTest, TheUserListAfterOurOwnLossShowsThePicturesTheCallKept)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    auto teacher = Peer(kTeacher, true);
    auto other = Peer(kStranger, true);
    for (uint uid : {kTeacher, kStranger}) {
        WaitOnline(uid);
        emit call->SigUserJoined(uid, 0);
        emit call->SigFirstRemoteVideoDecoded(uid);
    }
    emit call->SigUserMuteVideo(kStranger, true);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->cameras_off.value(kTeacher, true) == false; }, 5000));

    presenter_->OnLogout(102);
    // Meanwhile the tiles were cleared, as a role's refresh of members
    // shown offline does.
    view_->SetUserCameraMuted(kTeacher, true);
    view_->SetUserCameraMuted(kStranger, true);
    presenter_->OnChannelUserList(
        3, QStringList{QString::number(kStudent), QString::number(kTeacher), QString::number(kStranger)},
        QVariant());
    EXPECT_FALSE(view_->cameras_off.value(kTeacher)) << "the call kept its picture";
    EXPECT_TRUE(view_->cameras_off.value(kStranger)) << "its camera is off";
}

TEST_F(ClassroomPresenterTest, EngineEventsAreReportedToTheBackend)
{
    StartLesson(kTeacher, kRoleTeacher, true);
    auto* lesson = static_cast<ReportingPresenter*>(presenter_.data());
    WaitOnline(kTeacher);
    presenter_->JoinAvCall();
    presenter_->OnAVUserJoin(QString(), kTeacher);
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher)) << "an empty channel is no join";
    presenter_->OnAVUserJoin("av-lesson-41", kTeacher);
    EXPECT_TRUE(model_->IsInAvChannel(kTeacher));
    presenter_->OnError(135, "join", "refused");
    presenter_->LeaveAvCall();
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher));
    // The engine back from a lost connection just before we left: its
    // late join puts us in no call, so the next join is asked for again.
    presenter_->OnAVUserJoin("av-lesson-41", kTeacher);
    EXPECT_FALSE(model_->IsInAvChannel(kTeacher)) << "a join of a call left since";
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
    pen.join();
    ASSERT_TRUE(test::WaitUntil([&] { return view_->points.size() == 3; }, 2000));
    EXPECT_EQ(view_->points, (QList<int>{1, 2, 3}));
    for (QThread* thread : view_->point_threads)
        EXPECT_EQ(thread, QThread::currentThread());
    HandwriteDeviceCallbackImpl unbound(nullptr);
    unbound.OnPointData(pen_info());
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->points.size(), 3) << "a callback without a presenter passes nothing on";
}

}  // namespace
}  // namespace velqo::presenter_test
