// The remote device window's texts over the classroom protocol: sent by a
// staff member's sending side, read by the participant's receiving side.
#include "mirolan/classroom/protocol/notify_device_messenger.h"

#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/support/remote_device_adjust_widget.h"
#include "mirolan/support/remote_device_main_widget.h"
#include "mirolan/support/remote_device_widget.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStringList>

#include <memory>

namespace velqo {
namespace {

// Also the base of the outsider's id: NobodyOffTheRosterIsHeard sends as kParticipant + 1, so 201
// must stay off the roster.
constexpr uint kParticipant = 200;
constexpr uint kStaff = 300;       // the class monitor
constexpr uint kSupportUid = 500;  // technical support

// The userid matches kParticipant. There are three cameras with c1 current, so picking index 2
// gives c3, a real change, while the muted microphone shows whether untouched settings travel
// along.
const char kDevices[] = R"({"userid": "200",
 "playout": {"devlist": [{"devname": "扬声器", "devid": "p1"}], "curdevid": "p1", "mute": false},
 "microphone": {"devlist": [{"devname": "麦克风", "devid": "m1"}], "curdevid": "m1", "mute": true},
 "camera": {"devlist": [{"devname": "前置", "devid": "c1"}, {"devname": "USB", "devid": "c2"},
                        {"devname": "虚拟", "devid": "c3"}], "curdevid": "c1", "mute": false}})";

// Joins both ends of the protocol in one process. A click in window_ goes through messenger_ and
// sender_ into engine_, which records the text; DeliverSent then replays it into receiver_, whose
// signals land in heard_. Both ends share model_, so the roster the receiver sees is the one
// filled in SetUp.
class RemoteDeviceWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The participant's side of the lesson.
        test::EnterLesson(kParticipant, kRoleStudent);
        ClassRoomModuleInfo info;
        UserManager::GetInstance()->GetClassRoomModuleInfo(info);
        model_.SetClassroomInfo(info);
        test::FillRoster(model_);
        // Technical support is added by hand so that the roster holds an account whose questions
        // and choices the receiver accepts.
        model_.AddUser(kSupportUid, "support", kRoleTechnicalSupport);
        model_.SetRole(kRoleStudent);
        model_.SetBoardSize(1000, 750);
        test::OpenWhiteBoard();
        receiver_ = std::make_unique<PraseMsgManager>();
        receiver_->SetModel(&model_);
        PraseMsgManager* receiver = receiver_.get();
        // The lambdas put the number in front, not the protocol. One list then shows which signal
        // fired, with what text and in what order.
        QObject::connect(receiver, &PraseMsgManager::SigGetSystemInfo,
                         [this](QString json) { heard_ << "100 " + json; });
        QObject::connect(receiver, &PraseMsgManager::SigGetDeviceInfo,
                         [this](QString json) { heard_ << "101 " + json; });
        QObject::connect(receiver, &PraseMsgManager::SigDeviceInfo,
                         [this](QString json) { heard_ << "103 " + json; });

        sender_.SetModel(&model_);
        window_.InitializeWindow();
        window_.SetNotifyMsgManager(&messenger_);
        window_.SetUserId(QString::number(kParticipant));
    }

    // What the staff member sent, handed to the participant as coming from
    // sender.
    void DeliverSent(uint sender)
    {
        // The sender is a parameter so that the same recorded text can be replayed under different
        // accounts. Clearing the record afterwards keeps an earlier round's texts out of the next
        // delivery.
        for (const auto& [channel, text] : engine_.channel_messages)
            receiver_->PraseMessage(QString::fromStdString(channel), QString::number(sender), sender,
                                    QString::fromStdString(text));
        engine_.channel_messages.clear();
    }

    RemoteDeviceAdjustWidget* Adjust() { return window_.Pages()->AdjustPage(); }

    ClassroomModel model_;
    std::unique_ptr<PraseMsgManager> receiver_;
    QStringList heard_;
    // The order of these four members matters: each of the later three is handed the address of
    // the one before it, in its initializer or in SetUp, and destruction runs backwards, so
    // window_ goes before what it points to.
    test::SentMessages engine_;
    NotifyMsgManager sender_{&engine_};
    NotifyDeviceMessenger messenger_{&sender_};
    RemoteDeviceMainWidget window_;
};

// The questions are technical support's: from the class monitor's account
// they are not heard.
TEST_F(RemoteDeviceWireTest, RefreshReachesTheParticipantInOrder)
{
    Adjust()->UpdateButton()->click();
    DeliverSent(kStaff);
    EXPECT_TRUE(heard_.isEmpty());
    // The first delivery emptied engine_, so a second click is needed to have something to send as
    // support.
    Adjust()->UpdateButton()->click();
    DeliverSent(kSupportUid);
    // Compared as exact text, including the four-space indent and the final newline, so a change
    // in JSON formatting fails here too.
    const QString request = "{\n    \"userid\": \"200\"\n}\n";
    EXPECT_EQ(heard_, (QStringList{"100 " + request, "101 " + request}));
}

// A device choice too: the class monitor's account chooses nothing.
TEST_F(RemoteDeviceWireTest, TheChosenCameraReachesTheParticipantAsSent)
{
    window_.SetDeviceInfo(QString::fromUtf8(kDevices));
    Adjust()->CameraList()->setCurrentIndex(2);
    Adjust()->SendButton()->click();
    ASSERT_EQ(engine_.channel_messages.size(), 1u);
    // DeliverSent clears the record, so a copy is kept. The second delivery then differs from the
    // first in its sender alone.
    const auto sent = engine_.channel_messages;
    DeliverSent(kStaff);
    EXPECT_TRUE(heard_.isEmpty());
    engine_.channel_messages = sent;
    DeliverSent(kSupportUid);
    ASSERT_EQ(heard_.size(), 1);
    ASSERT_TRUE(heard_[0].startsWith("103 "));
    // The prefix "103 " is four characters long, so mid(4) leaves just the JSON.
    const QJsonObject choice = QJsonDocument::fromJson(heard_[0].mid(4).toUtf8()).object();
    EXPECT_EQ(choice.value("userid").toString(), "200");
    EXPECT_EQ(choice.value("camera").toObject().value("curdevid").toString(), "c3");
    // Nobody touched the microphone in the window; its mute state comes from kDevices, so the
    // choice carries the other devices' state as well as the camera.
    EXPECT_EQ(choice.value("microphone").toObject().value("mute").toBool(), true);
}

TEST_F(RemoteDeviceWireTest, NobodyOffTheRosterIsHeard)
{
    window_.SetDeviceInfo(QString::fromUtf8(kDevices));
    // Both buttons are clicked before the delivery, so questions and a device choice are tried in
    // one go.
    Adjust()->UpdateButton()->click();
    Adjust()->SendButton()->click();
    DeliverSent(kParticipant + 1);  // not on the roster
    EXPECT_TRUE(heard_.isEmpty());
}

}  // namespace
}  // namespace velqo
