// The multi-member window's finish-class handshake: windows of one lesson on
// a private broker ask, agree and refuse; the asker reports the end of the
// course to devserver and leaves.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libcomms/role_type.h"
#include "libuiparts/message_widget.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mirolan/session/user_manager.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/libuiparts/message_answers.h"
#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mosquitto_broker.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

// Puts several ClassroomToMultiWidget windows into one lesson inside one process, over a broker
// started once for the suite, and drives the exchange by clicking the finish button or by sending
// peer messages directly. BoxAnswers plays the users: it records each message box with its parent
// window and clicks an answer, which tells the tests who was asked and who was told. Each test
// sets up its BoxAnswers before it enters a window, since a modal box with no answerer would
// block, and waits for AllMet() when there are several windows. Outcomes are read from the boxes,
// window visibility and the change in the /api/course/finish request count.
constexpr char kFinishAppId[] = "0123456789abcdef0123456789abcdef";
// The name holds non-ASCII characters and a space, so every test on the broker also passes such a
// name through ProvisionLesson() and the windows' signalling.
constexpr char kFinishChannel[] = "sig-下课 60";
constexpr char kFinishCall[] = "comm-60";
// These four texts are compared whole with what the boxes show, so they must match character for
// character, down to the mix of full-width and ASCII question marks. With any difference Shown()
// returns 0 and an answer given to On() is not used.
const QString kAsk = QStringLiteral("对方请求下课？是否同意?");
const QString kAgreed = QStringLiteral("对方同意了您了的下课请求");
const QString kRefused = QStringLiteral("对方拒绝了您的下课请求");
const QString kAlone = QStringLiteral("确定要下课么?");

// The message boxes shown, with the window they were shown over, and the
// answer given to each: by text, Yes unless told otherwise.
class BoxAnswers {
public:
    using Answer = std::function<int(MessageWidget*)>;

    BoxAnswers()
        : answerer_([this](QObject* dialog) {
              MessageWidget* box = AsBox(dialog);
              // A dialog that is not a message box gets 0 and is not recorded, so Total() counts
              // message boxes only.
              if (!box)
                  return 0;
              const QString text = box->GetTextWidget()->text();
              // Recorded before the answer runs: an answer that keeps events turning, as the one
              // for kAsk does below, already finds its own box in the list.
              seen_.push_back({text, box->parentWidget()});
              const auto answer = answers_.find(text);
              if (answer != answers_.end())
                  return answer->second(box);
              return Click(box, QMessageBox::Yes);
          })
    {
    }

    // A second call with the same text replaces the first answer, which lets one test refuse a
    // question and accept it the next time.
    void On(const QString& text, Answer answer) { answers_[text] = std::move(answer); }
    // How often a box with this text was shown over this window.
    int Shown(const QString& text, QWidget* over) const
    {
        // The window is only compared by address and never used, so an entry does no harm after
        // its window is gone.
        int count = 0;
        for (const auto& box : seen_)
            count += box.first == text && box.second == over;
        return count;
    }
    int Total() const { return static_cast<int>(seen_.size()); }
    QString Last() const { return seen_.empty() ? QString() : seen_.back().first; }

private:
    std::map<QString, Answer> answers_;
    std::vector<std::pair<QString, QWidget*>> seen_;
    // Declared last on purpose: the handler captures this and uses both containers, so it must be
    // built after them and destroyed before them.
    ScopedModalAnswerer answerer_;
};

// The first label with exactly this text decides, and the result is then the toast's visibility,
// so text left over on a hidden toast does not count.
bool ToastShows(const QString& text)
{
    TransientMessage* toast = creatTransientMessage();
    for (QLabel* label : toast->findChildren<QLabel*>())
        if (label->text() == text)
            return toast->isVisible();
    return false;
}

class MultiFinishClassTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // The uids listed here are the ones the tests pass to Enter() with the broker on; the two
        // lists have to stay in step.
        ASSERT_TRUE(broker_->ProvisionLesson(kFinishChannel, kFinishCall, {6001, 6002, 6003}))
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
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        // One login serves all windows of a test: Enter() hands them the same backend token, and
        // only uid, name and keys tell the members apart.
        token_ = LogInAs(kRoleTeacher).data.token;
        ASSERT_FALSE(token_.empty());
    }
    void TearDown() override
    {
        // The windows go first, while the backend fixture they send requests through is still up.
        windows_.clear();
        BackendTest::TearDown();
    }

    // A member of the lesson with its own signalling id; without the
    // broker it is alone and has no signalling at all.
    ClassroomToMultiWidget* Enter(uint32_t uid, const std::string& course, bool on_broker = true)
    {
        LoginResponse reply;
        reply.data.agoraUid = uid;
        reply.data.token = token_;
        reply.data.userName = "member " + std::to_string(uid);
        // UserManager holds one user for the whole process, so it is overwritten just before each
        // window is built. After entering 6001 and 6002 it names 6002, although both windows live
        // on.
        UserManager::GetInstance()->SetUserInfo(reply);
        ClassRoomModuleInfo info;
        info.signallingChannelId_ = kFinishChannel;
        info.commChannelId_ = kFinishCall;
        info.signalingKey_ = "sk-" + std::to_string(uid);
        info.channelKey_ = "ck-" + std::to_string(uid);
        info.course_.courseUuid = course;
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id = on_broker ? kFinishAppId : "";
        settings.broker_port = on_broker ? broker_->Port() : 1;
        // Both times are shorter than the 8000 ms the tests wait for members and messages, so one
        // elapsed timeout still fits inside such a wait.
        settings.join_timeout = std::chrono::milliseconds(5000);
        settings.login_retry_time = std::chrono::milliseconds(5000);
        // The vector owns the window and the caller gets a plain pointer, valid until windows_ is
        // cleared. Entering more windows does not move it, as only the unique_ptr is relocated.
        windows_.push_back(std::make_unique<ClassroomToMultiWidget>(info, nullptr, settings));
        windows_.back()->show();
        return windows_.back().get();
    }

    // Waits until every window has every other one in its member map.
    bool AllMet()
    {
        return WaitUntil(
            [&] {
                // A member map leaves out its own window: with three windows each map must hold 2,
                // as 2 + 1 == 3. The match is exact, so a surplus member keeps the wait going too.
                for (const auto& window : windows_)
                    if (window->Members().Size() + 1 != windows_.size())
                        return false;
                return true;
            },
            8000);
    }

    static void SendPeer(ClassroomToMultiWidget* from, const std::string& to, uint32_t to_uid,
                         const std::string& text, const std::string& id)
    {
        // Goes straight to the signalling API, past the finish button, so the sending window does
        // not note that it asked anyone and FinishAskedMember() stays as it was.
        from->SignallingApi()->MessageInstantSend(to.data(), to.size(), to_uid, text.data(), text.size(),
                                                  id.data(), id.size());
    }

    std::string token_;
    std::vector<std::unique_ptr<ClassroomToMultiWidget>> windows_;
    static MosquittoBroker* broker_;
};

MosquittoBroker* MultiFinishClassTest::broker_ = nullptr;

TEST_F(MultiFinishClassTest, AnAgreedRequestEndsTheAskersLessonWhenTheBackendAccepts)
{
    // The backend refuses a course it does not know: the asker stays.
    const struct {
        const char* course;
        bool accepted;
    } cases[] = {{SeedData::kEndedCourse, true}, {"no-such-course", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        // The last case's windows must go before the same uids enter again; otherwise windows_
        // would hold four and AllMet() would expect three others in each map.
        windows_.clear();
        BoxAnswers boxes;
        ClassroomToMultiWidget* asker = Enter(6001, c.course);
        ClassroomToMultiWidget* asked = Enter(6002, c.course);
        ASSERT_TRUE(AllMet());
        // Listening starts before the click, so the backend's answer cannot arrive unnoticed.
        Received<FinishCourseResponse> finished(&BackendServer::SigReqFinishCourseRet);
        const int finishes = RequestsTo("/api/course/finish");

        asker->FinishButton()->click();
        // The click has sent the request and noted the member by the time it returns, while the
        // other window's box opens only once events are processed. The default answer Yes then
        // sends the agreement back.
        EXPECT_EQ(asker->FinishAskedMember(), std::optional<std::string>("6002"));
        EXPECT_TRUE(ToastShows(QStringLiteral("下课请求已发送")));
        ASSERT_TRUE(WaitUntil([&] { return boxes.Shown(kAgreed, asker) == 1; }, 8000));
        EXPECT_EQ(boxes.Shown(kAsk, asked), 1);
        EXPECT_FALSE(asker->FinishAskedMember());
        ASSERT_TRUE(finished.WaitFor(1));
        Settle();
        EXPECT_TRUE(RequestsReach("/api/course/finish", finishes + 1));
        // RequestsReach() waits for the first request; after Settle() the exact count also rules
        // out a second one, for instance from the window that agreed.
        EXPECT_EQ(RequestsTo("/api/course/finish"), finishes + 1);
        EXPECT_EQ(finished.Last().hasError, !c.accepted);
        if (c.accepted) {
            ASSERT_TRUE(WaitUntil([&] { return !asker->isVisible(); }));
            // The answering side stays, though it heard the backend's answer too.
            EXPECT_TRUE(asked->isVisible());
            EXPECT_TRUE(WaitUntil([&] { return !asked->Members().Contains("6001"); }, 8000));
            // The question over the asked window and the agreement over the asker; success opens
            // no further box.
            EXPECT_EQ(boxes.Total(), 2);
        } else {
            // The third box, after question and agreement, carries the backend's error text. It
            // appears once, although both windows hear the answer.
            ASSERT_TRUE(WaitUntil([&] { return boxes.Total() == 3; }));
            EXPECT_EQ(boxes.Last(), QString::fromLocal8Bit(finished.Last().message.c_str()));
            EXPECT_FALSE(boxes.Last().isEmpty());
            EXPECT_TRUE(asker->isVisible());
            EXPECT_TRUE(asked->isVisible());
        }
    }
}

TEST_F(MultiFinishClassTest, OnlyTheAskedMembersAnswerCountsAndOnlyWhileItIsAwaited)
{
    BoxAnswers boxes;
    ClassroomToMultiWidget* asker = Enter(6001, SeedData::kEndedCourse);
    ClassroomToMultiWidget* asked = Enter(6002, SeedData::kEndedCourse);
    ClassroomToMultiWidget* other = Enter(6003, SeedData::kEndedCourse);
    ASSERT_TRUE(AllMet());
    // Counts every finish message reaching the asker, stray or not: 1 is the unasked "ok", 2 the
    // other member's "ok", 3 the refusal, 4 the late "ok" and 5 the unknown text. Waiting on it
    // proves that a message without effect did arrive.
    QSignalSpy heard(asker, &ClassroomToMultiWidget::sigFinishClassMesssage);
    const int finishes = RequestsTo("/api/course/finish");

    // An "ok" nobody asked for.
    SendPeer(asked, "6001", 6001, "ok", "FINISH_CLASS_OK");
    ASSERT_TRUE(WaitUntil([&] { return heard.count() == 1; }, 8000));

    // While the asked member's question is open the asker waits; an "ok"
    // from a member it did not ask changes nothing.
    bool waited = false;
    // Runs while the asked window's box is open. WaitUntil() keeps events turning, so the third
    // member's "ok" is delivered before No is clicked and the refusal is sent.
    boxes.On(kAsk, [&](MessageWidget* box) {
        EXPECT_EQ(box->parentWidget(), asked);
        SendPeer(other, "6001", 6001, "ok", "FINISH_CLASS_OK");
        EXPECT_TRUE(WaitUntil([&] { return heard.count() == 2; }, 8000));
        waited = asker->FinishAskedMember() == std::optional<std::string>("6002") && asker->isVisible();
        return Click(box, QMessageBox::No);
    });
    asker->FinishButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return boxes.Shown(kRefused, asker) == 1; }, 8000));
    EXPECT_TRUE(waited);
    EXPECT_EQ(boxes.Shown(kAgreed, asker), 0);
    // One question and one refusal; neither stray "ok" opened a box.
    EXPECT_EQ(boxes.Total(), 2);
    EXPECT_FALSE(asker->FinishAskedMember());

    // A refusal is final: a late "ok" from the asked member is stray too.
    SendPeer(asked, "6001", 6001, "ok", "FINISH_CLASS_OK");
    ASSERT_TRUE(WaitUntil([&] { return heard.count() == 4; }, 8000));
    // Texts other than the three change nothing.
    SendPeer(asked, "6001", 6001, "001", "00");
    ASSERT_TRUE(WaitUntil([&] { return heard.count() == 5; }, 8000));
    Settle();
    EXPECT_EQ(boxes.Total(), 2);
    EXPECT_EQ(RequestsTo("/api/course/finish"), finishes);
    EXPECT_TRUE(asker->isVisible());
    EXPECT_TRUE(asked->isVisible());
    EXPECT_TRUE(other->isVisible());
}

TEST_F(MultiFinishClassTest, TheAnswerGoesToTheMemberWhoAsked)
{
    BoxAnswers boxes;
    ClassroomToMultiWidget* first = Enter(6001, SeedData::kEndedCourse);
    ClassroomToMultiWidget* answering = Enter(6002, SeedData::kEndedCourse);
    ClassroomToMultiWidget* asking = Enter(6003, SeedData::kEndedCourse);
    ASSERT_TRUE(AllMet());
    // 6001 has the smallest account and is therefore the first member in the answering window's
    // map, so an answer sent to the first member instead of the sender would show up here.
    QSignalSpy first_heard(first, &ClassroomToMultiWidget::sigFinishClassMesssage);
    QSignalSpy asking_heard(asking, &ClassroomToMultiWidget::sigFinishClassMesssage);

    // The answering window's first member is 6001; the request comes from 6003.
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        boxes.On(kAsk, [answer](MessageWidget* box) { return Click(box, answer); });
        // "00" is the request text: it opens the question over the answering window, just as a
        // click on the finish button would.
        SendPeer(asking, "6002", 6002, "00", "00");
        // The spy is not reset between the rounds, so Yes is complete at 1 message and No at 2.
        ASSERT_TRUE(
            WaitUntil([&] { return asking_heard.count() == (answer == QMessageBox::Yes ? 1 : 2); }, 8000));
        EXPECT_EQ(asking_heard.last().at(0).toString(), answer == QMessageBox::Yes ? "ok" : "no");
    }
    Settle();
    EXPECT_EQ(first_heard.count(), 0);
    EXPECT_EQ(boxes.Shown(kAsk, answering), 2);
    // The asking window had not asked: neither answer opened a box there.
    EXPECT_EQ(boxes.Total(), 2);
    EXPECT_TRUE(answering->isVisible());
}

TEST_F(MultiFinishClassTest, AloneTheLessonEndsAfterAConfirmation)
{
    BoxAnswers boxes;
    // Without signalling: no member, nothing to send.
    ClassroomToMultiWidget* alone = Enter(6001, SeedData::kEndedCourse, false);
    const int finishes = RequestsTo("/api/course/finish");
    boxes.On(kAlone, [](MessageWidget* box) { return Click(box, QMessageBox::No); });
    alone->FinishButton()->click();
    // Nothing to wait for: the confirmation is modal, so click() returns only after it has been
    // answered.
    EXPECT_EQ(boxes.Shown(kAlone, alone), 1);
    EXPECT_TRUE(alone->isVisible());
    EXPECT_FALSE(alone->FinishAskedMember());
    Settle();
    EXPECT_EQ(RequestsTo("/api/course/finish"), finishes);

    Received<FinishCourseResponse> finished(&BackendServer::SigReqFinishCourseRet);
    boxes.On(kAlone, [](MessageWidget* box) { return Click(box, QMessageBox::Yes); });
    alone->FinishButton()->click();
    // Checked before any event is processed, so the window hides without waiting for the backend's
    // answer.
    EXPECT_FALSE(alone->isVisible()) << "leaves at once";
    ASSERT_TRUE(finished.WaitFor(1));
    Settle();
    EXPECT_FALSE(finished.Last().hasError) << finished.Last().message;
    EXPECT_TRUE(RequestsReach("/api/course/finish", finishes + 1));
    EXPECT_EQ(RequestsTo("/api/course/finish"), finishes + 1);
    // The late answer on the closed window changes nothing more.
    EXPECT_EQ(boxes.Total(), 2);
    EXPECT_FALSE(alone->isVisible());
}

}  // namespace
}  // namespace velqo::test
