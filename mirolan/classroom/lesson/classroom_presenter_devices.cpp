// The presenter's answers to a support peer's device questions, the
// device-test window's wiring, remote help and the pen pad.
#include "inkboard/inkboard.h"
#include "mediacall/av_call_engine.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/device_info_record.h"
#include "mirolan/classroom/lesson/handwrite_device_callback_impl.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/classroom/wire/peer_rules.h"
#include "mirolan/devicetest/device_test_widget_ex.h"
#include "mirolan/session/computer_summary.h"
#include "mirolan/support/i_remote_tool.h"
#include "product_version.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <glog/logging.h>

namespace velqo {

namespace {

// A request that parses and names this participant.
bool NamesUs(const QString& json, uint own)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // The id must be a JSON string. For own = 42, {"userid": "42"} matches, while {"userid": 42}
    // does not, because toString() on a number gives an empty string.
    return document.object().value(QStringLiteral("userid")).toString() == QString::number(own);
}

// A missing kind, a kind that is not an object and an id that is not a string all come out as an
// empty string, which OnDeviceInfo() takes as no choice.
QString CurrentDevice(const QJsonObject& choice, const char* kind)
{
    return choice.value(QLatin1String(kind)).toObject().value(QStringLiteral("curdevid")).toString();
}

}  // namespace

// Needs parser_ to exist already. Calling it twice would connect each signal twice, and every
// question would then be answered twice.
void ClassroomPresenter::ConnectServiceSignals()
{
    connect(parser_.get(), &PraseMsgManager::SigChatMessage, this, &ClassroomPresenter::OnNewChatMessage);
    connect(parser_.get(), &PraseMsgManager::SigFilterHook, this, &ClassroomPresenter::OnGetLockScreenMsg);
    connect(parser_.get(), &PraseMsgManager::SigGetSystemInfo, this, &ClassroomPresenter::OnGetSystemInfo);
    connect(parser_.get(), &PraseMsgManager::SigGetDeviceInfo, this, &ClassroomPresenter::OnGetDeviceInfo);
    connect(parser_.get(), &PraseMsgManager::SigSystemInfo, this, &ClassroomPresenter::OnSystemInfo);
    connect(parser_.get(), &PraseMsgManager::SigDeviceInfo, this, &ClassroomPresenter::OnDeviceInfo);
}

// Fills in this machine's summary and the built-in version; the overload below only formats what
// it is given.
QString ClassroomPresenter::SystemInfoText(uint uid)
{
    return SystemInfoText(uid, ComputerSummary::OfThisMachine(), QStringLiteral(MIROLAN_PRODUCT_VERSION));
}

// Depends on nothing but its arguments, so a record can be built for any machine and version. The
// uid is written as a string, 42 as "42", the same form NamesUs() expects in a request.
QString ClassroomPresenter::SystemInfoText(uint uid, const ComputerSummary& computer, const QString& version)
{
    // The network's provider is not known on this side: the connection
    // that carries the address stands in its place.
    // clang-format off
    const QJsonObject record{
        {QStringLiteral("userid"), QString::number(uid)},
        {QStringLiteral("ipaddr"), computer.address},
        {QStringLiteral("netsrv"), computer.connection},
        {QStringLiteral("os"), computer.system},
        {QStringLiteral("cpu"), computer.processor},
        {QStringLiteral("mem"), computer.memory},
        {QStringLiteral("mainboard"), computer.board},
        {QStringLiteral("client_version"), version},
    };
    // clang-format on
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Indented));
}

void ClassroomPresenter::OnGetSystemInfo(QString json)
{
    const uint own = OwnUid();
    if (!NamesUs(json, own))
        return;
    // The answer goes out before the test is queued, so it does not wait for the test window. The
    // view is the timer's context object: if it is destroyed before the timer fires, the queued
    // call is dropped with it.
    notifier_->SendSystemInfo(SystemInfoText(own));
    // Opened once this message is handled: the device question that comes
    // with this one is answered while the test runs, not after it.
    QTimer::singleShot(0, view_.get(), [view = view_.get()] { view->OnDeviceTest(true); });
}

// The device list is read from the call engine, so without one the question gets no reply at all,
// even when it names this participant.
void ClassroomPresenter::OnGetDeviceInfo(QString json)
{
    const uint own = OwnUid();
    AvCallEngine* call = CallEngine();
    if (!NamesUs(json, own) || !call)
        return;
    notifier_->SendDeviceInfo(DeviceInfoText(*call, own));
}

void ClassroomPresenter::OnSystemInfo(QString) {}

// Applies a device choice sent from outside to both the running call and the device-test window.
// Text that does not parse, or is not an object, is logged and changes nothing.
void ClassroomPresenter::OnDeviceInfo(QString json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        LOG(ERROR) << "ClassroomPresenter::OnDeviceInfo()" << json.toStdString();
        return;
    }
    const QJsonObject choice = document.object();
    // A choice made for another member changes nothing here.
    if (PeerUid(choice.value(QStringLiteral("userid"))) != OwnUid())
        return;
    // All three ids are read before any is applied. With only {"camera": {"curdevid": "c1"}}
    // beside the userid, playout and microphone come out empty and just the camera block below
    // runs.
    const QString playout = CurrentDevice(choice, "playout");
    const QString microphone = CurrentDevice(choice, "microphone");
    const QString camera = CurrentDevice(choice, "camera");
    // May be null. The blocks below check it separately from the test window, so a choice still
    // shows in an open test window when there is no call, and still reaches the call when no
    // window is open.
    AvCallEngine* call = CallEngine();
    // A kind the choice leaves out keeps its device.
    if (!playout.isEmpty()) {
        if (call)
            call->SetPlayoutDevice(playout.toStdWString());
        if (DeviceTestWidgetEx* test = view_->GetDeviceTestWidget())
            test->SelectPlayoutDevice(playout);
    }
    if (!microphone.isEmpty()) {
        if (call)
            call->SetAudioDevice(microphone.toStdWString());
        if (DeviceTestWidgetEx* test = view_->GetDeviceTestWidget())
            test->SelectMicphone(microphone);
    }
    if (!camera.isEmpty()) {
        if (call)
            call->SetCameraDevice(camera.toStdWString());
        if (DeviceTestWidgetEx* test = view_->GetDeviceTestWidget())
            test->SelectCamera(camera);
    }
}

// Works only once the device-test window exists; before that it connects nothing, so it has to be
// called again after the window has been created. The connections belong to that one window
// object.
void ClassroomPresenter::ConnectToolBar()
{
    DeviceTestWidgetEx* test = view_->GetDeviceTestWidget();
    if (!test)
        return;
    connect(test, &DeviceTestWidgetEx::SigCameraTestResult, this, &ClassroomPresenter::OnCameraTestResult);
    connect(test, &DeviceTestWidgetEx::SigMicphoneTestResult, this,
            &ClassroomPresenter::OnMicphoneTestResult);
    connect(test, &DeviceTestWidgetEx::SigVoiceTestResult, this, &ClassroomPresenter::OnPlayoutTestResult);
    connect(test, &DeviceTestWidgetEx::SigNetworkTestResult, this, &ClassroomPresenter::OnNetworkTestResult);
    connect(test, &DeviceTestWidgetEx::SigCameraList, this, &ClassroomPresenter::OnCameraDeviceList);
    connect(test, &DeviceTestWidgetEx::SigPlayoutList, this, &ClassroomPresenter::OnPlayoutDeviceList);
    connect(test, &DeviceTestWidgetEx::SigMicphoneList, this, &ClassroomPresenter::OnMicphoneDeviceList);
    // Comes after the connects: a list signal sent during this call would otherwise find no slot
    // and be lost.
    test->ReportDeviceLists();
}

// This slot and the result and list slots after it only write a debug line. glog compiles DLOG out
// when NDEBUG is defined, so release builds log nothing here.
void ClassroomPresenter::OnPlayoutTestResult(bool ok, QString msg)
{
    DLOG(INFO) << "OnPlayoutTestResult :" << ok << ", " << msg.toStdString();
}

void ClassroomPresenter::OnMicphoneTestResult(bool ok, QString msg)
{
    DLOG(INFO) << "OnMicphoneTestResult :" << ok << ", " << msg.toStdString();
}

void ClassroomPresenter::OnCameraTestResult(bool ok, QString msg)
{
    DLOG(INFO) << "OnCameraTestResult :" << ok << ", " << msg.toStdString();
}

void ClassroomPresenter::OnNetworkTestResult(bool ok, QString msg)
{
    DLOG(INFO) << "OnNetworkTestResult :" << ok << ", " << msg.toStdString();
}

void ClassroomPresenter::OnComputerTestResult(bool ok, QString msg)
{
    DLOG(INFO) << "OnComputerTestResult :" << ok << ", " << msg.toStdString();
}

void ClassroomPresenter::OnCameraDeviceList(QString msg)
{
    DLOG(INFO) << "OnCameraDeviceList :" << msg.toStdString();
}

void ClassroomPresenter::OnMicphoneDeviceList(QString msg)
{
    DLOG(INFO) << "OnMicphoneDeviceList :" << msg.toStdString();
}

void ClassroomPresenter::OnPlayoutDeviceList(QString msg)
{
    DLOG(INFO) << "OnPlayoutDeviceList :" << msg.toStdString();
}

// Without a remote tool the request is silently ignored.
void ClassroomPresenter::RemoteAssistance()
{
    if (remote_tool_)
        remote_tool_->Start();
}

// Starts the pen pad for connect = true and stops it for false; without an inkboard both do
// nothing.
void ClassroomPresenter::OpenInkboard(bool connect)
{
    if (!inkboard_)
        return;
    // Set before the start, so that pen input has a receiver from the beginning. The comparison
    // avoids setting the same callback again each time the pad is opened or closed.
    if (inkboard_->GetCallback() != pen_callback_.get())
        inkboard_->SetCallback(pen_callback_.get());
    if (!connect) {
        inkboard_->Stop();
        return;
    }
    // Starting values for GetBoardSize(), which overwrites them with the board's size; a value it
    // leaves alone goes to the pad as it is here.
    int width = 1366;
    int height = 760;
    view_->GetBoardSize(width, height);
    // The size is read anew at each start and set before Start(). A board resized while the pad is
    // running is not followed until the pad is opened again.
    inkboard_->SetTargetSize(width, height);
    inkboard_->SetScaleMode(0);
    inkboard_->Start();
}

}  // namespace velqo
