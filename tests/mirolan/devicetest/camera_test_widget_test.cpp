/*
 * Drives the camera page through its buttons, its device list and mouse moves, and checks the
 * engine calls, signals and visible state that follow. Most tests use a recording engine that
 * notes each call as text; they remember the length of that log, act, and compare what was added.
 * The stored camera name in DeviceConfig links the steps: it is read when devices are loaded and
 * written when a camera is chosen, so it has to be set before the page is built or reloaded. The
 * last test runs the page over the call engine instead.
 */
#include "mirolan/devicetest/camera_test_widget.h"

#include "libuiparts/tool_tip_widget.h"
#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/cag_engine_event_handler.h"
#include "mirolan/devicetest/device_config.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/mirolan/devicetest/page_signals.h"
#include "tests/mirolan/devicetest/recording_engine.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

namespace velqo {
namespace {

using test::PageSignals;

// Returns the first button at any depth whose caption matches exactly, or null. Callers use the
// result unchecked, so the caption has to be on the page as typed.
QPushButton* ButtonWithText(const QWidget& root, const QString& text)
{
    for (QPushButton* button : root.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Moves the mouse over the page, at a point given in the help icon's
// coordinates.
void MoveOverHelpIcon(CameraTestWidget& page, QPoint on_icon)
{
    // The event goes straight to the page, so the point is taken from icon to screen to page
    // coordinates. Both the local and the global position must describe the same spot.
    const QPoint global = page.GetHelpIcon()->mapToGlobal(on_icon);
    QMouseEvent move(QEvent::MouseMove, page.mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&page, &move);
}

// Each test starts with no stored camera and a fresh recording engine. The engine has to exist
// before MakePage, because the page already queries it while being built.
class CameraPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A camera name left by an earlier test would change which camera the page picks on
        // loading.
        QFile::remove(DeviceConfig::DefaultPath());
        engine_ = std::make_unique<test::RecordingEngine>();
        // Ids sort the other way round than the names.
        engine_->cameras = {{L"b-cam", L"Alpha"}, {L"a-cam", L"Zeta"}, {L"c-cam", L"Mid"}};
    }
    std::unique_ptr<CameraTestWidget> MakePage()
    {
        // The signals are watched only after construction, so anything emitted while the page is
        // being built is not in the record.
        auto page = std::make_unique<CameraTestWidget>();
        signals_.Watch(page.get(), &CameraTestWidget::SigReCheck, "recheck");
        signals_.Watch(page.get(), &CameraTestWidget::SigNextCheck, "next");
        signals_.Watch(page.get(), &CameraTestWidget::SigWarn, "warn");
        signals_.Watch(page.get(), &CameraTestWidget::SigTestResult, "result");
        return page;
    }

    // Outlives the pages, which are locals of the test bodies.
    std::unique_ptr<test::RecordingEngine> engine_;
    PageSignals signals_;
};

// Sorted by id the order is a-cam, b-cam, c-cam, so the names read Zeta, Alpha, Mid. Sorting by
// name would put Alpha first.
TEST_F(CameraPage, CamerasAreListedInIdOrder)
{
    auto page = MakePage();
    QSignalSpy lists(page.get(), &CameraTestWidget::SigCameraList);
    page->EmitCameraList();
    QComboBox* combo = page->GetDeviceCombo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Zeta");
    EXPECT_EQ(combo->itemText(1), "Alpha");
    EXPECT_EQ(combo->itemText(2), "Mid");
    ASSERT_EQ(lists.count(), 1);
    const QJsonArray list = QJsonDocument::fromJson(lists.at(0).at(0).toString().toUtf8()).array();
    ASSERT_EQ(list.size(), 3);
    // The objects in the emitted list grow: entry k holds k + 1 cameras, giving sizes 1, 2 and 3.
    // That is why the last one still contains b-cam.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(list.at(k).toObject().size(), k + 1);
    EXPECT_EQ(list.at(2).toObject().value("b-cam").toString(), "Alpha");
    // With nothing stored beforehand, loading stores the first id.
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "a-cam");
}

// Loading compares the stored camera with the engine's own. If they are equal nothing is switched
// and no preview starts; if they differ the page switches and starts the preview by itself.
TEST_F(CameraPage, ThePreviewStartsOnLoadOnlyWhenTheEngineHadAnotherCamera)
{
    // The engine is on the first camera (a-cam), which is stored.
    DeviceConfig().SetCaptureName("a-cam");
    auto page = MakePage();
    EXPECT_EQ(engine_->Count("CameraTest(window)"), 0);
    EXPECT_EQ(engine_->Count("SetCameraDevice(a-cam)"), 0);
    EXPECT_FALSE(page->IsTesting());
    // The second call must be without effect, so the count below stays at one.
    page->EnableTest(true);
    page->EnableTest(true);
    EXPECT_EQ(engine_->Count("CameraTest(window)"), 1);
    page->EnableTest(false);
    EXPECT_EQ(engine_->calls.back(), "CameraTest(0)");

    DeviceConfig().SetCaptureName("c-cam");
    // Marks the end of the log, so that only the calls made by the reload are compared.
    const size_t before = engine_->calls.size();
    page->LoadDevices();
    // The preview is stopped before the device changes and started afterwards. The leading stop is
    // sent even though the preview was already off.
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"GetCameraDeviceInfo", "GetCameraDevice", "CameraTest(0)",
                                        "SetCameraDevice(c-cam)", "CameraTest(window)"}));
    EXPECT_TRUE(page->IsTesting());
    EXPECT_EQ(page->GetDeviceCombo()->currentText(), "Mid");
}

TEST_F(CameraPage, WhenThePreviewedCameraGoesAwayThePreviewMovesToTheFirst)
{
    // Differs from the engine's first camera, so building the page already starts the preview the
    // test needs.
    DeviceConfig().SetCaptureName("b-cam");
    auto page = MakePage();
    ASSERT_TRUE(page->IsTesting());
    // The engine already reports the first camera as its own.
    engine_->cameras.erase(L"b-cam");
    const size_t before = engine_->calls.size();
    page->LoadDevices();
    // The engine and the fallback agree on a-cam here, so comparing the two would find nothing to
    // do. The running preview is what makes the page switch and restart.
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"GetCameraDeviceInfo", "GetCameraDevice", "CameraTest(0)",
                                        "SetCameraDevice(a-cam)", "CameraTest(window)"}));
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "a-cam");

    // Without a running preview a reload starts nothing.
    page->EnableTest(false);
    // The camera in use goes away again, but with the preview off only the two queries are made.
    engine_->cameras.erase(L"a-cam");
    const size_t stopped = engine_->calls.size();
    page->LoadDevices();
    EXPECT_EQ(engine_->Since(stopped), (std::vector<std::string>{"GetCameraDeviceInfo", "GetCameraDevice"}));
    EXPECT_FALSE(page->IsTesting());
}

// Ids are compared with case, so "B-CAM" is refused. An accepted id is stored, and the preview
// restarts on the new camera.
TEST_F(CameraPage, ChoosingACameraSwitchesThePreview)
{
    auto page = MakePage();
    EXPECT_FALSE(page->SelectCamera("B-CAM"));
    const size_t before = engine_->calls.size();
    EXPECT_TRUE(page->SelectCamera("b-cam"));
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"CameraTest(0)", "SetCameraDevice(b-cam)", "CameraTest(window)"}));
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "b-cam");
    EXPECT_TRUE(page->IsTesting());
}

// Walks through the four buttons in turn. Take hands over only the signals since the last call, so
// each list is exactly what one click caused, in order.
TEST_F(CameraPage, AnswersRecheckAndNext)
{
    auto page = MakePage();
    page->EnableTest(true);
    // A positive answer stops the preview and moves on, and it also clears the warning.
    ButtonWithText(*page, "能")->click();
    EXPECT_EQ(signals_.Take(), (QStringList{"next()", "warn(false)", "result(true,\"\")"}));
    EXPECT_TRUE(page->IsTestOk());
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "CameraTest(0)");

    // A negative answer sends no "next": the page turns to its trouble page at index 1 and waits
    // there.
    ButtonWithText(*page, "不能")->click();
    EXPECT_EQ(signals_.Take(), (QStringList{"warn(true)", "result(false,\"\")"}));
    EXPECT_FALSE(page->IsTestOk());
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);

    ButtonWithText(*page, "重新检测")->click();
    EXPECT_EQ(signals_.Take(), (QStringList{"recheck()", "warn(false)"}));
    EXPECT_EQ(page->GetStack()->currentIndex(), 0);
    EXPECT_TRUE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "CameraTest(window)");

    // Moving on from here gives no new result; it only ends the preview that the re-check had
    // started.
    ButtonWithText(*page, "下一项")->click();
    EXPECT_EQ(signals_.Take(), QStringList{"next()"});
    EXPECT_FALSE(page->IsTesting());
}

// With no camera left, a reload reports failure with a reason, shows the trouble page and stops
// the preview.
TEST_F(CameraPage, AnUnpluggedCameraEndsThePreviewOnTheTroublePage)
{
    auto page = MakePage();
    page->EnableTest(true);
    engine_->cameras.clear();
    page->LoadDevices();
    EXPECT_EQ(signals_.Take(), QStringList{"result(false,\"未检测到可用设备\")"});
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "CameraTest(0)");

    // Nothing to preview: re-checking keeps the trouble page.
    page->EnableTest(true);
    // The re-check is still announced, but without warn(false), since the trouble remains. The
    // count of one is the preview started at the top of this test.
    ButtonWithText(*page, "重新检测")->click();
    EXPECT_EQ(signals_.Take(), QStringList{"recheck()"});
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    EXPECT_EQ(engine_->Count("CameraTest(window)"), 1);
}

TEST_F(CameraPage, TheHelpTipShowsOverTheIconOnTheTroublePageOnly)
{
    auto page = MakePage();
    page->resize(548, 327);
    page->show();
    ToolTipWidget* tip = page->GetHelpTip();
    // The point lies on the icon, but the page at index 0 is current, so no tip may appear.
    MoveOverHelpIcon(*page, {5, 5});  // the preview page
    EXPECT_FALSE(tip->isVisible());

    ButtonWithText(*page, "不能")->click();
    // The edges are the point of these cases: offset 13 is still on the icon, while 14 and -1 are
    // off it, in line with a 14 by 14 area counted from 0.
    const struct {
        QPoint at;
        bool shown;
    } cases[] = {{{13, 13}, true}, {{0, 0}, true},   {{14, 0}, false},
                 {{-1, 5}, false}, {{6, 14}, false}, {{7, 6}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        MoveOverHelpIcon(*page, c.at);
        EXPECT_EQ(tip->isVisible(), c.shown);
    }
    // Shown with its bottom centre at the cursor.
    MoveOverHelpIcon(*page, {20, 20});
    // The move before this one left the icon, so the tip is placed afresh for this point.
    MoveOverHelpIcon(*page, {3, 4});
    const QPoint cursor = page->GetHelpIcon()->mapToGlobal(QPoint(3, 4));
    // The tip's left edge is half its width left of the cursor, rounded down: a width of 101 puts
    // it 50 pixels to the left.
    EXPECT_EQ(tip->pos(), QPoint(cursor.x() - tip->width() / 2, cursor.y() - tip->height()));

    // Leaving the trouble page takes the tip away.
    ButtonWithText(*page, "重新检测")->click();
    EXPECT_FALSE(tip->isVisible());
    MoveOverHelpIcon(*page, {5, 5});
    EXPECT_FALSE(tip->isVisible());
}

// The style is switched on after building, so it has to restyle controls that already exist.
TEST_F(CameraPage, StudentLook)
{
    auto page = MakePage();
    page->SetStudentStyle();
    EXPECT_TRUE(page->GetHelpIcon()->styleSheet().contains("/default/DeviceTestForm/stu/helper_hover.png"));
    EXPECT_TRUE(page->GetDeviceCombo()->styleSheet().contains("#746568"));
    EXPECT_TRUE(ButtonWithText(*page, "不能")->styleSheet().contains("#e94f63"));
}

// The page over the call engine and the audio/video stand-in's test camera.
class CameraPageOnTheEngine : public ::testing::Test {
protected:
    // Only the test devices are listed, so the camera count does not depend on the machine. The
    // engine is given the holder's address, so the holder is built first.
    void SetUp() override
    {
        QFile::remove(DeviceConfig::DefaultPath());
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        rtcsdk::RtcEngineContext context;
        context.broker_port = 1;
        holder_ = std::make_unique<AgoraEngineHolder>(context);
        engine_ = std::make_unique<AgoraAvCallEngine>(nullptr, true, holder_.get());
        SetDeviceTestEngine(engine_.get());
    }
    // Undoes the set-up in reverse: the page's engine pointer is cleared before the engine goes,
    // and the engine goes before the holder it points to. The handler and the catalogue are shared
    // by the whole process, so the callback is cleared and the standard devices, which the test
    // empties, are put back.
    void TearDown() override
    {
        SetDeviceTestEngine(nullptr);
        engine_.reset();
        holder_.reset();
        CAGEngineEventHandler::Instance().SetCallback(nullptr);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    }
    std::unique_ptr<AgoraEngineHolder> holder_;
    std::unique_ptr<AgoraAvCallEngine> engine_;
};

TEST_F(CameraPageOnTheEngine, ThePreviewShowsTheCameraAndAnUnpluggedOneEndsIt)
{
    CameraTestWidget page;
    page.show();
    ASSERT_EQ(page.GetDeviceCombo()->count(), 1);
    page.EnableTest(true);
    // The video view may turn up later than the call that starts the preview, so it is waited for.
    ASSERT_TRUE(
        test::WaitUntil([&] { return page.GetPreview()->findChild<rtcsdk::VideoView*>() != nullptr; }));

    // An empty camera list plays the part of pulling the plug; the page notices on the next load.
    rtcsdk::DeviceCatalog::Instance().SetTestDevices(rtcsdk::DeviceKind::kCamera, {});
    page.LoadDevices();
    EXPECT_EQ(page.GetStack()->currentIndex(), 1);
    EXPECT_FALSE(page.IsTesting());
    // Asks the engine itself, since the page's own flag would not show a preview left running.
    EXPECT_FALSE(holder_->Engine()->PreviewRunning());
}

}  // namespace
}  // namespace velqo
