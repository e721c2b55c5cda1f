// A lesson that ends while one of its boxes or forms is open: the box
// closes, the presenter goes once the box's loop has returned, nothing freed
// is touched (this suite also runs under the address sanitizer), and the
// next lesson starts.
#include "libbedrock/modal_hook.h"
#include "libcomms/network_exchange.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/protocol/classroom_time.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/support/teacher_feedback_widget.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"
#include "tests/support/http_stub.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velqo::presenter_test {
namespace {

constexpr int kStuckMs = 5000;

// How the lesson ends while the box is open.
enum class End {
    kFinishAnswer,  // the backend's answer to the finish request ("已下课!")
    kWindowClosed,  // the window closes (the teacher leaving, the user)
    kPeerAgreed,    // the peer's "ok" to a finish request, then the backend's answer
};

struct Case {
    const char* name;
    uint own;
    int role;
    // Part of the text of the box, or the class of the form, open when it
    // ends.
    QString target;
    std::function<void(ClassroomPresenter*, RecordingClassroomWidget*)> open;
    End end;
};

// A box's text (its title when it has none), or a form's class name.
QString Label(QObject* dialog)
{
    if (auto* box = qobject_cast<MessageWidget*>(dialog)) {
        const QString text = box->GetTextWidget()->text();
        return text.isEmpty() ? box->GetTitleWidget()->text() : text;
    }
    return QString::fromLatin1(dialog->metaObject()->className());
}

// The second teacher's request to be the speaker.
QString SpeakerRequestText()
{
    return QString::fromStdString(WriteEnvelope({CODE_SPEAKER_REQUEST, std::to_string(kSecondTeacher), ""}));
}

FinishCourseResponse Finished()
{
    FinishCourseResponse reply;
    reply.data.courseUuid = "course-43";
    return reply;
}

void EndLesson(End end, ClassroomPresenter* lesson, RecordingClassroomWidget* view)
{
    switch (end) {
        case End::kFinishAnswer:
            lesson->OnFinishCourseHttpResponse(Finished());
            break;
        case End::kWindowClosed:
            view->close();
            break;
        case End::kPeerAgreed:
            lesson->SendExitClassroomRequest(lesson->GetLessonPeerUid());
            lesson->OnMessageInstanceReceive(QString::number(lesson->GetLessonPeerUid()),
                                             lesson->GetLessonPeerUid(), "ok");
            // The backend answers the request the "ok" made.
            if (lesson->IsLessonOpen())
                lesson->OnFinishCourseHttpResponse(Finished());
            break;
    }
}

using LessonEndTest = ClassroomPresenterTest;

TEST_F(LessonEndTest, ALessonEndingUnderAnOpenBoxClosesItAndTheNextLessonStarts)
{
    const QString channel = QString::fromStdString(test::kLessonChannel);
    auto peer_asks = [](ClassroomPresenter* lesson, RecordingClassroomWidget*) {
        lesson->OnMessageInstanceReceive(QString::number(lesson->GetLessonPeerUid()),
                                         lesson->GetLessonPeerUid(), "00");
    };
    // Only a teacher asks for the speaker: a second teacher of the lesson.
    auto speaker_request = [channel](ClassroomPresenter* lesson, RecordingClassroomWidget*) {
        lesson->GetClassroomModel()->AddUser(kSecondTeacher, "teacher2", kRoleTeacher);
        lesson->OnMessageChannelReceive(channel, QString::number(kSecondTeacher), kSecondTeacher,
                                        SpeakerRequestText());
    };
    auto refused = [](ClassroomPresenter* lesson, RecordingClassroomWidget*) {
        lesson->SendExitClassroomRequest(lesson->GetLessonPeerUid());
        lesson->OnMessageInstanceReceive(QString::number(lesson->GetLessonPeerUid()),
                                         lesson->GetLessonPeerUid(), "no");
    };
    // clang-format off
    const Case cases[] = {
        {"student asked to finish, lesson over", kStudent, kRoleStudent,
         "对方请求下课？是否同意?", peer_asks, End::kFinishAnswer},
        {"teacher asked to finish, window closed", kTeacher, kRoleTeacher,
         "对方请求下课？是否同意?", peer_asks, End::kWindowClosed},
        {"speaker request, lesson over", kTeacher, kRoleTeacher,
         "有人请求主讲,是否同意？", speaker_request, End::kFinishAnswer},
        {"speaker request, window closed", kTeacher, kRoleTeacher,
         "有人请求主讲,是否同意？", speaker_request, End::kWindowClosed},
        {"staff asked for the speaker", kTeacher, kRoleHeadTeacher,
         "老师自动成为主讲", speaker_request, End::kFinishAnswer},
        {"leave question", kTeacher, kRoleTeacher, "确定离开教室?",
         [](ClassroomPresenter* lesson, RecordingClassroomWidget*) { lesson->AskLeaveClassroom(); },
         End::kFinishAnswer},
        {"exit choice", kTeacher, kRoleTeacher, "请选择您想要的操作：",
         [](ClassroomPresenter* lesson, RecordingClassroomWidget*) { lesson->AskExitChoice(kStudent); },
         End::kWindowClosed},
        {"refusal notice", kTeacher, kRoleTeacher,
         "对方拒绝了您的下课请求", refused, End::kFinishAnswer},
        {"extension box, the peer agrees", kTeacher, kRoleTeacher, "延时下课",
         [](ClassroomPresenter*, RecordingClassroomWidget* view) { view->OnShowDelayCourseWidget(); },
         End::kPeerAgreed},
        {"rating form", kTeacher, kRoleTeacher, "velqo::TeacherFeedbackWidget",
         [](ClassroomPresenter* lesson, RecordingClassroomWidget*) {
             lesson->OnFinishCourseHttpResponse(Finished());
         },
         End::kWindowClosed},
    };
    // clang-format on

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassroomPresenter* lesson = StartLesson(c.own, c.role);
        model_->SetStarted(true);
        QWidget home;  // the main window's place while the lesson runs
        QObject::connect(lesson, &ClassroomPresenter::SigExit, &home, [lesson, &home] {
            // As the main window does: the presenter goes once every box
            // of the lesson has returned.
            ModalHook::DeleteAfterModalRuns(lesson);
            home.show();
        });

        QPointer<QObject> target;
        bool opened = false;
        bool stuck = false;
        QStringList seen;
        RecordingClassroomWidget* view = view_;
        test::ScopedModalAnswerer answerer([&](QObject* dialog) -> int {
            const QString label = Label(dialog);
            seen << label;
            auto* modal = qobject_cast<QDialog*>(dialog);
            if (!opened && label.contains(c.target) && modal) {
                // This one runs for real; the lesson ends inside its loop.
                opened = true;
                target = dialog;
                QTimer::singleShot(0, [&c, lesson, view] { EndLesson(c.end, lesson, view); });
                QTimer::singleShot(kStuckMs, modal, [modal, &stuck] {
                    stuck = true;
                    modal->done(QDialog::Rejected);
                });
                return modal->exec();
            }
            // The boxes of the lesson's end are answered at once.
            if (auto* box = qobject_cast<MessageWidget*>(dialog))
                return test::BoxButton(box, QMessageBox::Yes) ? test::Click(box, QMessageBox::Yes)
                                                              : test::CloseFromTitleBar(box);
            return 0;
        });
        c.open(lesson, view_);

        EXPECT_TRUE(opened) << "seen: " << seen.join(" | ").toStdString();
        EXPECT_FALSE(stuck) << "the box stayed open after the lesson ended";
        EXPECT_TRUE(test::WaitUntil([&] { return presenter_.isNull(); }, 3000)) << "the presenter stays";
        EXPECT_TRUE(target.isNull()) << "the box outlived the lesson";
        EXPECT_TRUE(home.isVisible()) << "the main window is back";
        EXPECT_EQ(ModalHook::Running(), 0);
    }

    // The next lesson starts and runs.
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
}

// A handler's blocking call runs a local loop as a box does: the teacher's
// board state names a courseware whose page list the backend answers slowly,
// and the peer finishes the lesson while the student's handler waits for it.
TEST_F(LessonEndTest, ALessonEndingWhileAHandlerWaitsForAPageListEndsCleanly)
{
    test::HttpStub backend;
    test::HttpReply slow;
    slow.body = R"({"code":0,"data":[]})";
    slow.delay_ms = 400;
    backend.On("/courseware/images", slow);

    ClassroomPresenter* lesson = StartLesson(kStudent, kRoleStudent);
    model_->SetStarted(true);
    QWidget home;
    QObject::connect(lesson, &ClassroomPresenter::SigExit, &home, [lesson, &home] {
        ModalHook::DeleteAfterModalRuns(lesson);
        home.show();
    });
    Boxes boxes(QMessageBox::Yes);  // the boxes of the lesson's end, answered at once
    RecordingClassroomWidget* view = view_;
    int waits = 0;
    bool lives_after_wait = false;
    lesson->GetParser()->SetImageListRequest([&](const std::string&) {
        ++waits;
        QTimer::singleShot(50, [lesson, view] { EndLesson(End::kPeerAgreed, lesson, view); });
        NetworkExchange::Get(QUrl(backend.Url("/courseware/images")), Redirects::kRefuse);
        lives_after_wait = !presenter_.isNull();
    });

    const QJsonObject state{{"version", "2.0"}, {"boardId", "board0"},  {"coursewareId", "cw-slow"},
                            {"pageNum", "0"},   {"boardWidth", "1000"}, {"boardHeight", "800"},
                            {"drawData", "[]"}};
    ClassroomMessage message;
    message.methodtype = CODE_BOARD_SYNC;
    message.methodparam = PayloadText(state);
    lesson->OnMessageChannelReceive(QString::fromStdString(test::kLessonChannel), QString::number(kTeacher),
                                    kTeacher, QString::fromStdString(WriteEnvelope(message)));

    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(lives_after_wait) << "the lesson was deleted inside the handler's wait";
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("已下课!"))) << boxes.texts.join(" | ").toStdString();
    EXPECT_TRUE(test::WaitUntil([&] { return presenter_.isNull(); }, 3000)) << "the presenter stays";
    EXPECT_TRUE(home.isVisible()) << "the main window is back";
    EXPECT_EQ(ModalHook::Running(), 0);

    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
}

// The course of the session with times of its own, for one test; the
// course without times (an idle clock) again afterwards.
struct CourseTimes {
    explicit CourseTimes(const char* start, const char* end)
    {
        UserManager::GetInstance()->SetCourseInfo(
            QStringLiteral(R"({"courseUuid":"course-43","startTime":"%1","endTime":"%2"})")
                .arg(QLatin1String(start), QLatin1String(end))
                .toStdString());
    }
    ~CourseTimes() { UserManager::GetInstance()->SetCourseInfo(R"({"startTime":"","endTime":""})"); }
};

// Behind "已下课!" and the forms after it the lesson's time is up: the clock
// counts no more, however the lesson ended.
TEST_F(LessonEndTest, TheLessonClockStopsWhenTheLessonEnds)
{
    const CourseTimes all_day("00:00", "23:59");
    for (const End end : {End::kFinishAnswer, End::kPeerAgreed}) {
        SCOPED_TRACE(end == End::kFinishAnswer ? "the backend's answer" : "the peer's agreement");
        ClassroomPresenter* lesson = StartLesson(kTeacher, kRoleTeacher);
        ClassroomTime* clock = lesson->GetLessonClock();
        ASSERT_TRUE(clock && clock->IsRunning()) << "the lesson's clock does not count";
        QObject home;  // the main window's place while the lesson runs
        QObject::connect(lesson, &ClassroomPresenter::SigExit, &home,
                         [lesson] { ModalHook::DeleteAfterModalRuns(lesson); });
        QStringList seen;
        bool counting_behind_the_end = false;
        test::ScopedModalAnswerer answerer([&](QObject* dialog) -> int {
            const QString label = Label(dialog);
            seen << label;
            if (label.contains(QStringLiteral("已下课")) ||
                label.contains(QStringLiteral("FeedbackWidget"))) {
                const QString shown = view_->GetTitleWidget()->GetExitButton()->text();
                QTest::qWait(1500);
                counting_behind_the_end |= clock->IsRunning() || clock->IsWaiting() ||
                                           view_->GetTitleWidget()->GetExitButton()->text() != shown;
            }
            if (auto* box = qobject_cast<MessageWidget*>(dialog))
                return test::BoxButton(box, QMessageBox::Yes) ? test::Click(box, QMessageBox::Yes)
                                                              : test::CloseFromTitleBar(box);
            return 0;
        });
        EndLesson(end, lesson, view_);
        EXPECT_TRUE(seen.join(" | ").contains(QStringLiteral("已下课!"))) << seen.join(" | ").toStdString();
        EXPECT_FALSE(counting_behind_the_end) << "the clock counted behind the end of the lesson";
        EXPECT_TRUE(test::WaitUntil([&] { return presenter_.isNull(); }, 3000)) << "the presenter stays";
    }
}

}  // namespace
}  // namespace velqo::presenter_test
