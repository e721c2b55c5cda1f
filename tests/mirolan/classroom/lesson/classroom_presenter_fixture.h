// One lesson presenter against scripted peers: bare MQTT clients that speak
// the classroom wire through a private broker, send envelope texts and peer
// texts, and read what the presenter's real engine publishes.
#pragma once

#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/chatcallback.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_test_widget_ex.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/libuiparts/message_answers.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace velqo::presenter_test {

namespace topics = sigsdk::topics;

constexpr uint kTeacher = 100;
constexpr uint kStudent = 200;
constexpr uint kStranger = 300;  // the class monitor of the roster
constexpr uint kOtherStudent = 201;
constexpr uint kParent = 600;
// A second teacher some tests add to the roster.
constexpr uint kSecondTeacher = 101;
constexpr uint kSupport = 500;  // technical support, added by the tests that need it
constexpr uint kAdviser = 400;  // a course adviser, added by the tests that need it

// Records the view operations the checks look at.
class RecordingClassroomWidget : public ClassroomWidget {
public:
    // The checks count in a board of 1024 x 800, whatever the test screen
    // leaves for it.
    bool InitializeWindow() override
    {
        ClassroomWidget::InitializeWindow();
        SetBoardWidth(1024);
        SetBoardHeight(800);
        ResetBoardSize();
        return true;
    }
    void SetUserOnlineState(uint uid, int state) override { online_states.append({uid, state}); }
    void SetUserCameraMuted(uint uid, bool muted) override
    {
        cameras_off[uid] = muted;
        ClassroomWidget::SetUserCameraMuted(uid, muted);
    }
    void SetUserMicphoneMuted(uint uid, bool muted) override
    {
        microphones_off[uid] = muted;
        ClassroomWidget::SetUserMicphoneMuted(uid, muted);
    }
    void OnInkboardPoint(pen_info point) override
    {
        points.append(point.x);
        point_threads.append(QThread::currentThread());
    }
    void AddNewChatMessage(QString uid, QString name, QString msg) override
    {
        chat_lines.append(QStringList{uid, name, msg});
    }
    void AddCourseImage(const std::string& courseware_id, int, const QString& image) override
    {
        thumbnails[courseware_id].append(image);
    }
    int GetCourseImageCount(const std::string& courseware_id) override
    {
        return thumbnails.value(courseware_id).size();
    }
    void SetCourseImage(QString, int page, QString path) override { page_images[page] = path; }
    void ShowCourseImage(QString path) override { shown_images.append(path); }
    void AddCoursewareItem(QString id, QString name) override { courseware_items.append({id, name}); }
    void SelectCoursewarePage(QString id, int page) override { selected_pages.append({id, page}); }
    void RemoveWhiteBoard(int index) override { removed_boards.append(index); }
    void OnCreateBoardLimite() override { ++limit_tips; }
    void OnDeviceTest(bool modal) override
    {
        device_tests.append(modal);
        // What happens while the (modal) test would run.
        if (while_device_test)
            while_device_test();
    }
    DeviceTestWidgetEx* GetDeviceTestWidget() override { return device_test; }

    QList<QPair<uint, int>> online_states;
    // The microphone each tile shows last: true when off.
    QMap<uint, bool> microphones_off;
    // The camera each tile shows last: true when off (no picture).
    QMap<uint, bool> cameras_off;
    QList<int> points;
    QList<QThread*> point_threads;
    QList<QStringList> chat_lines;
    QMap<std::string, QStringList> thumbnails;
    QMap<int, QString> page_images;
    QStringList shown_images;
    QList<QPair<QString, QString>> courseware_items;
    QList<QPair<QString, int>> selected_pages;
    QList<int> removed_boards;
    int limit_tips = 0;
    QList<bool> device_tests;
    std::function<void()> while_device_test;
    // The device-test window the view holds open, if any.
    DeviceTestWidgetEx* device_test = nullptr;
};

// Keeps the engine events the presenter reports to the backend, and the
// finish requests it would send there (the test answers them).
class ReportingPresenter : public ClassroomPresenter {
public:
    using ClassroomPresenter::ClassroomPresenter;
    QStringList reports;
    QStringList finish_requests;

protected:
    void ReportEngineEvent(const std::string& type, int code) override
    {
        reports << QString::fromStdString(type) + " " + QString::number(code);
    }
    void SendFinishCourseRequest(const std::string& course_uuid) override
    {
        finish_requests << QString::fromStdString(course_uuid);
    }
};

// The box texts seen, answered with answer. With forms_too, other modal
// runs (a form) are expected as well: their classes are kept, each ends with 0.
class Boxes {
public:
    explicit Boxes(QMessageBox::StandardButton answer, bool forms_too = false)
        : answerer_([this, answer, forms_too](QObject* dialog) {
              if (forms_too && !qobject_cast<MessageWidget*>(dialog)) {
                  forms.append(QString::fromLatin1(dialog->metaObject()->className()));
                  return 0;
              }
              MessageWidget* box = test::AsBox(dialog);
              if (!box)
                  return 0;
              texts.append(box->GetTextWidget()->text());
              return test::BoxButton(box, answer) ? test::Click(box, answer) : test::CloseFromTitleBar(box);
          })
    {
    }
    QStringList texts;
    QStringList forms;

private:
    test::ScopedModalAnswerer answerer_;
};

class ClassroomPresenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new test::MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(test::kLessonChannel, {{"100", "sk-100"},
                                                              {"200", "sk-200"},
                                                              {"201", "sk-201"},
                                                              {"300", "sk-300"},
                                                              {"400", "sk-400"},
                                                              {"500", "sk-500"},
                                                              {"600", "sk-600"}}))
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
        CallEngineLibrary::Manager()->Init(ChatEngineCallbackQtImpl::GetInstance(),
                                           AvCallEngineCallbackQtImpl::GetInstance(), true);
        DeviceConfig().SetFirst(false);
    }
    void TearDown() override
    {
        delete presenter_.data();
        CallEngineLibrary::Manager()->Release();
        // Nobody stays in the channel for the next test.
        for (const uint uid : {kTeacher, kStudent, kOtherStudent, kStranger, kAdviser, kSupport, kParent}) {
            const std::string account = std::to_string(uid);
            test::RawMqttClient member(broker_->Port(), account, "sk-" + account);
            if (member.Connect() == 0)
                member.Publish(topics::ChannelPresence(test::kLessonChannel, account), "", true);
        }
    }

    // The lesson of the teacher and the student as own, with the roster of
    // FillRoster; presenter, when given, is made with the view and model.
    template <typename Presenter = ClassroomPresenter>
    Presenter* StartLesson(uint own, int role)
    {
        test::EnterLesson(own, role, "course-43");
        ClassroomAllAgoraUid::Data uids;
        uids.teaAgoraUid = kTeacher;
        uids.stuAgoraUid = kStudent;
        UserManager::GetInstance()->SetAllAgoraUid(uids);
        EnterCourseRoomResponse room;
        room.data.signallingChannelId = test::kLessonChannel;
        room.data.signalingKey = "sk-" + std::to_string(own);
        UserManager::GetInstance()->SetClassRoomModuleInfo(room);
        UserManager::GetInstance()->SetCourseUuid("course-43");
        UserManager::GetInstance()->SetAllAgoraUid(uids);

        view_ = new RecordingClassroomWidget;
        model_ = new ClassroomModel;
        auto* presenter = new Presenter(view_, model_);
        presenter_ = presenter;
        test::FillRoster(*model_);
        return presenter;
    }
    void StartLesson(uint own, int role, bool reporting)
    {
        if (reporting)
            StartLesson<ReportingPresenter>(own, role);
        else
            StartLesson<ClassroomPresenter>(own, role);
    }

    // A scripted member of the lesson's channel.
    std::unique_ptr<test::RawMqttClient> Peer(uint uid, bool join)
    {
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

    // The peer's classroom message: code with payload.
    static void Say(test::RawMqttClient& peer, uint uid, const std::string& code, const QJsonObject& payload)
    {
        Say(peer, uid, code, PayloadText(payload));
    }
    static void Say(test::RawMqttClient& peer, uint uid, const std::string& code, const std::string& payload)
    {
        ClassroomMessage message;
        message.methodtype = code;
        message.methodparam = payload;
        peer.Publish(topics::ChannelMessage(test::kLessonChannel, std::to_string(uid)),
                     WriteEnvelope(message));
    }

    // The channel messages of sender that the peer holds, in arrival order.
    static std::vector<ClassroomMessage> Messages(const test::RawMqttClient& peer, uint sender = kTeacher)
    {
        std::vector<ClassroomMessage> messages;
        const std::string from = topics::ChannelMessage(test::kLessonChannel, std::to_string(sender));
        for (const auto& [topic, payload] : peer.Messages()) {
            ClassroomMessage message;
            if (topic == from && ReadEnvelope(payload, &message))
                messages.push_back(message);
        }
        return messages;
    }
    // Their codes.
    static QStringList Codes(const test::RawMqttClient& peer, uint sender = kTeacher)
    {
        QStringList codes;
        for (const ClassroomMessage& message : Messages(peer, sender))
            codes << QString::fromStdString(message.methodtype);
        return codes;
    }
    static QStringList PeerTexts(const test::RawMqttClient& peer, uint receiver, uint sender)
    {
        QStringList texts;
        for (const auto& [topic, payload] : peer.Messages())
            if (topic == topics::Peer(std::to_string(receiver), std::to_string(sender)))
                texts << QString::fromStdString(payload);
        return texts;
    }

    void WaitOnline(uint uid)
    {
        ASSERT_TRUE(test::WaitUntil([&] { return model_->IsOnline(uid); }, 5000))
            << uid << " never came online";
    }

    inline static test::MosquittoBroker* broker_ = nullptr;
    RecordingClassroomWidget* view_ = nullptr;
    ClassroomModel* model_ = nullptr;
    QPointer<ClassroomPresenter> presenter_;
};

}  // namespace velqo::presenter_test
