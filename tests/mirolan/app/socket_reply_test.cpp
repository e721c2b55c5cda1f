// The launch-link road's answer to "logged in elsewhere": leave the lesson's
// channels, one notice over the classroom, close it, restart once.

#include "mirolan/app/socket_reply.h"

#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/session/user_manager.h"

#include "libuiparts/message_widget.h"
#include "tests/support/modal_answerer.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

// A classroom presenter that tells what is asked of it.
class RecordingPresenter : public ClassroomPresenter {
public:
    // The event list is borrowed from the fixture and must outlive the presenter; sharing one list
    // is what lets the tests compare the order of presenter calls, boxes and restarts.
    explicit RecordingPresenter(QStringList* events) : ClassroomPresenter(nullptr), events_(events)
    {
        view_ = std::make_unique<QWidget>();
        SetView(view_.get());
    }
    void LeaveClassroomChannels() override { events_->append("leave channels"); }
    void CloseView() override { events_->append("close classroom"); }
    QWidget* View() const { return view_.get(); }

private:
    QStringList* events_;
    std::unique_ptr<QWidget> view_;
};

class SocketReplyTest : public ::testing::Test {
protected:
    // The answerer is the last member, so it is built after the lists that Answer() fills and is
    // destroyed before them.
    SocketReplyTest() : answerer_([this](QObject* dialog) { return Answer(dialog); })
    {
        reply_.SetRestart([this] { events_.append("restart"); });
    }
    // UserManager is shared by the whole process, so the role read when the fixture was built is
    // put back for later tests.
    ~SocketReplyTest() override { UserManager::GetInstance()->SetRole(role_); }

    // Stands in for the user closing the box: it records text, parent and look, then sends the
    // same reply again from inside the modal call. If OnSocketReply did not guard against
    // re-entry, this would open box after box without end.
    int Answer(QObject* dialog)
    {
        auto* box = qobject_cast<MessageWidget*>(dialog);
        EXPECT_NE(box, nullptr);
        if (box == nullptr)
            return -1;
        events_.append("box: " + box->GetTextWidget()->text());
        parents_.append(box->parentWidget());
        student_look_.append(qobject_cast<StudentMessageWidget*>(box) != nullptr);
        EXPECT_TRUE(box->GetCloseWidget()->isVisibleTo(box));
        // Replies go on arriving while the box is up.
        current_->OnSocketReply(SocketReply::kLoggedInElsewhere);
        return QMessageBox::Yes;
    }

    const QString kBox = QStringLiteral("box: 账号在异地登录");
    int role_ = UserManager::GetInstance()->GetRole();
    QStringList events_;
    QList<QWidget*> parents_;
    QList<bool> student_look_;
    SocketReply reply_{nullptr};
    // The object that gets the repeated reply while a box is up. A test using its own SocketReply
    // must point this at it before sending anything.
    SocketReply* current_ = &reply_;
    test::ScopedModalAnswerer answerer_;
};

TEST_F(SocketReplyTest, OtherValuesDoNothing)
{
    // 3 is the one value left out of the small numbers, as it is the reply that acts; 0xffffffff
    // is what -1 becomes as an unsigned value.
    for (uint value : {0u, 1u, 2u, 4u, 0xffffffffu})
        reply_.OnSocketReply(value);
    EXPECT_TRUE(events_.isEmpty());
    EXPECT_EQ(answerer_.count(), 0);
}

TEST_F(SocketReplyTest, WithoutAClassroomTheNoticeHasNoParentAndTheClientRestartsOnce)
{
    UserManager::GetInstance()->SetRole(1);
    reply_.OnSocketReply(3);
    reply_.OnSocketReply(3);
    // Three replies arrive in all, two from here and one from inside the box, yet there is one box
    // and one restart.
    EXPECT_EQ(events_, QStringList({kBox, "restart"}));
    EXPECT_EQ(parents_, QList<QWidget*>({nullptr}));
    EXPECT_EQ(student_look_, QList<bool>({true}));
}

TEST_F(SocketReplyTest, InAClassroomItLeavesTheChannelsNotifiesOverItClosesItAndRestarts)
{
    UserManager::GetInstance()->SetRole(0);
    RecordingPresenter presenter(&events_);
    reply_.SetPresenter(&presenter);
    reply_.OnSocketReply(3);
    reply_.OnSocketReply(3);
    // The order counts: channels are left before the box blocks, and the classroom stays open
    // until the box is answered because it is the box's parent.
    EXPECT_EQ(events_, QStringList({"leave channels", kBox, "close classroom", "restart"}));
    EXPECT_EQ(parents_, QList<QWidget*>({presenter.View()}));
    EXPECT_EQ(student_look_, QList<bool>({false}));
}

TEST_F(SocketReplyTest, APresenterGoneMeanwhileIsNotTouched)
{
    auto presenter = std::make_unique<RecordingPresenter>(&events_);
    SocketReply reply(nullptr, presenter.get());
    reply.SetRestart([this] { events_.append("restart"); });
    current_ = &reply;
    // The presenter dies after being handed over but before the reply, so neither "leave channels"
    // nor "close classroom" may appear; the box and the restart still happen.
    presenter.reset();
    reply.OnSocketReply(3);
    EXPECT_EQ(events_, QStringList({kBox, "restart"}));
}

TEST_F(SocketReplyTest, TheSessionStoresSignalReachesItDirectly)
{
    // The connection ends by itself when reply_ is destroyed with the fixture, so the long-lived
    // UserManager keeps no link to it.
    QObject::connect(UserManager::GetInstance(), &UserManager::SigHeartBeatState, &reply_,
                     &SocketReply::OnSocketReply);
    // State 1 passes through the same signal and is ignored; only the 3 that follows brings up the
    // box.
    UserManager::GetInstance()->OnHeartBeatRet(1);
    UserManager::GetInstance()->OnHeartBeatRet(3);
    EXPECT_EQ(events_, QStringList({kBox, "restart"}));
}

}  // namespace
}  // namespace velqo
