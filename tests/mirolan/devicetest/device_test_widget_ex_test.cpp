/*
 * Drives the teacher and student device test wizards without real hardware: a recording engine
 * supplies the device lists and logs each call as text, which the tests compare. Navigation
 * buttons and signals emitted on the pages go in; the current page, the queued sound, the stored
 * settings and the wizard's own signals are read back. Page indices run through everything: 0
 * prompt, 1 speaker, 2 microphone, 3 camera, 4 pen pad, 5 network, 6 computer. A closed wizard is
 * deleted later through the event queue, so tests that check its end must process deferred deletes
 * first.
 */
#include "mirolan/devicetest/device_test_widget_ex.h"

#include "libuiparts/shadow_window.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/clip_player.h"
#include "mediacall/library/call_engine_library.h"
#include "mirolan/devicetest/camera_test_widget.h"
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/inkboard_test_widget.h"
#include "mirolan/devicetest/microphone_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/playout_test_widget.h"
#include "mirolan/devicetest/prompt_widget.h"
#include "mirolan/devicetest/student_device_test_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "platform/devnotify/usb_device_notifier.h"
#include "tests/mirolan/devicetest/recording_engine.h"
#include "tests/mirolan/session/log_lines.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

// A wizard that is deleted at the end of the test unless it closed itself.
template <typename Wizard>
struct Opened {
    // Becomes null when the wizard deletes itself, which makes the delete in the destructor do
    // nothing instead of freeing it twice.
    QPointer<Wizard> wizard = new Wizard;
    ~Opened() { delete wizard.data(); }
    Wizard* operator->() const { return wizard.data(); }
};

// Delivers pending deleteLater() requests at once, for all objects. Running the event loop through
// processEvents() would not reliably do this, because deferred deletes wait for control to return
// to the loop they were posted from.
void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives the queued clip relative to the program's folder, with its leading slash:
// <folder>/audio/mictest.wav becomes /audio/mictest.wav. No clip gives an empty string, and a file
// outside the folder comes back with its full path.
QString PlayedSound(const DeviceTestWidgetEx& wizard)
{
    const QString file = wizard.GetSoundPlayer()->Clip().toLocalFile();
    const QString folder = QCoreApplication::applicationDirPath();
    return file.startsWith(folder) ? file.mid(folder.size()) : file;
}

// A button's id is the index of its page, 1 to 6. The prompt page 0 has no button, so id 0 gives
// null.
QRadioButton* NavigationButton(const DeviceTestWidgetEx& wizard, int id)
{
    return qobject_cast<QRadioButton*>(wizard.GetButtonGroup()->button(id));
}

class DeviceTestWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Device names and verdicts stored by an earlier test would otherwise carry over through
        // the default settings file.
        QFile::remove(DeviceConfig::DefaultPath());
        engine_ = std::make_unique<test::RecordingEngine>();
        // Two speakers but one microphone and one camera, so a test can choose a speaker that is
        // not the first. The lists are filled before any test builds its wizard.
        engine_->speakers = {{L"spk-1", L"Speakers"}, {L"spk-2", L"Headphones"}};
        engine_->microphones = {{L"mic-1", L"Built-in microphone"}};
        engine_->cameras = {{L"cam-1", L"USB camera"}};
    }
    // Outlives the wizards, which are locals of the test bodies, so stop calls made while a wizard
    // is destroyed are still recorded. One test resets it to run with no engine.
    std::unique_ptr<test::RecordingEngine> engine_;
};

template <typename Wizard>
void ExpectSevenPagesOnThePromptPage()
{
    Opened<Wizard> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    EXPECT_EQ(wizard.size(), QSize(548, 465));
    EXPECT_TRUE(wizard.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(wizard.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wizard.windowFlags() & Qt::Tool);
    QStackedWidget* stack = wizard.GetStackedWidget();
    // A wrong count leaves this helper before the loop below asks for pages that do not exist.
    ASSERT_EQ(stack->count(), 7);
    EXPECT_EQ(stack->height(), 327);
    // The order here is the contract: navigation ids and OnTurnPage use these positions as page
    // numbers.
    const QWidget* pages[] = {wizard.GetPromptWidget(),     wizard.GetPlayoutWidget(),
                              wizard.GetMicrophoneWidget(), wizard.GetCameraWidget(),
                              wizard.GetInkboardWidget(),   wizard.GetNetworkWidget(),
                              wizard.GetComputerWidget()};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(stack->widget(i), pages[i]) << i;
    EXPECT_EQ(stack->currentIndex(), 0);
    // The wizard opens on page 0, which has no button, hence none checked and six buttons for
    // seven pages.
    EXPECT_EQ(wizard.GetButtonGroup()->checkedButton(), nullptr);
    EXPECT_EQ(wizard.GetButtonGroup()->buttons().size(), 6);
    // One mark each for speaker, microphone, camera and pen pad, in that order; the network and
    // computer pages have none.
    ASSERT_EQ(wizard.GetWarnLabels().size(), 4);
    for (QLabel* mark : wizard.GetWarnLabels())
        EXPECT_TRUE(mark->isHidden());
    EXPECT_EQ(wizard.GetTitleLabel()->text(), QStringLiteral("设备测试"));
    EXPECT_EQ(wizard.GetShadowWindow()->accessibleName(), "ShadowWindow");
    // The shadow is 10 pixels larger each way than the wizard: 548 + 10 by 465 + 10.
    EXPECT_EQ(wizard.GetShadowWindow()->size(), QSize(558, 475));
}

TEST_F(DeviceTestWizard, BothVariantsOpenOnThePromptPageWithTheSamePages)
{
    ExpectSevenPagesOnThePromptPage<TeacherDeviceTestWidget>();
    ExpectSevenPagesOnThePromptPage<StudentDeviceTestWidget>();
}

TEST_F(DeviceTestWizard, TheVariantsDifferInLookAndInTheirNetworkAndComputerPages)
{
    Opened<TeacherDeviceTestWidget> teacher;
    Opened<StudentDeviceTestWidget> student;
    EXPECT_EQ(teacher->GetFrame()->styleSheet(), "QFrame { background-color:#5e85c8; }");
    EXPECT_EQ(student->GetFrame()->styleSheet(), "QFrame { background-color:#7b6a6d; }");
    const QString teacher_button = NavigationButton(*teacher.wizard, 1)->styleSheet();
    const QString student_button = NavigationButton(*student.wizard, 1)->styleSheet();
    EXPECT_TRUE(teacher_button.contains("checked {  background-color: rgb(75, 106, 160);}"));
    EXPECT_TRUE(student_button.contains("checked {  background-color:#e94f63;}"));
    // Both variants take this icon from the stu folder; only the colours of the checked state
    // differ.
    for (const QString& sheet : {teacher_button, student_button})
        EXPECT_TRUE(sheet.contains("/skins/default/DeviceTestForm/stu/voice_check.png)"))
            << sheet.toStdString();
    EXPECT_TRUE(
        teacher->GetCloseButton()->styleSheet().contains("/skins/default/MainWindow/close_normal.png"));
    EXPECT_TRUE(student->GetCloseButton()->styleSheet().contains(
        "/skins/default/DeviceTestForm/stu/close_normal.png"));
    EXPECT_TRUE(student->GetCloseButton()->styleSheet().contains("background-color:#998e90;"));

    // The getters return the same types for both variants, so the class name from the meta object
    // is what shows which page was really built.
    EXPECT_STREQ(teacher->GetNetworkWidget()->metaObject()->className(), "velqo::NetworkCheckWidget");
    EXPECT_STREQ(teacher->GetComputerWidget()->metaObject()->className(), "velqo::ComputerTestWidget");
    EXPECT_STREQ(student->GetNetworkWidget()->metaObject()->className(), "velqo::StudentNetworkTestWidget");
    EXPECT_STREQ(student->GetComputerWidget()->metaObject()->className(), "velqo::StudentComputerTestWidget");
    EXPECT_EQ(student->GetPromptWidget()->GetTitleLabel()->styleSheet(), "color:#746568;");
    EXPECT_EQ(teacher->GetPromptWidget()->GetTitleLabel()->styleSheet(), "color:#5e85c8;");
}

TEST_F(DeviceTestWizard, ASecondInitializeBuildsNothingTwice)
{
    Opened<TeacherDeviceTestWidget> teacher;
    Opened<StudentDeviceTestWidget> student;
    // The casts give the braced list a single element type; two different pointer types would not
    // compile here.
    for (DeviceTestWidgetEx* wizard : {static_cast<DeviceTestWidgetEx*>(teacher.wizard.data()),
                                       static_cast<DeviceTestWidgetEx*>(student.wizard.data())}) {
        QStackedWidget* stack = wizard->GetStackedWidget();
        PromptWidget* prompt = wizard->GetPromptWidget();
        // The constructor has already built the window, so this is the second call. It must report
        // success and keep the same widgets, with no extra pages or buttons.
        EXPECT_TRUE(wizard->InitializeWindow());
        EXPECT_EQ(wizard->GetStackedWidget(), stack);
        EXPECT_EQ(wizard->GetPromptWidget(), prompt);
        EXPECT_EQ(stack->count(), 7);
        EXPECT_EQ(wizard->GetButtonGroup()->buttons().size(), 6);
    }
}

struct TurnCase {
    int page;
    const char* sound;  // the prompt queued, "" for none
    // Only the start of the recorded call, as "PlayoutTest(" goes on with a file path; "" skips
    // the check.
    const char* engine_call;
};

TEST_F(DeviceTestWizard, EachNavigationButtonShowsItsPageStartsItsTestAndPlaysItsPrompt)
{
    // clang-format off
    const TurnCase cases[] = {
        {1, "", "PlayoutTest(" },
        {2, "/audio/mictest.wav", "AudioTest(true)"},
        {3, "/audio/cameratest.wav", "CameraTest(window)"},
        {4, "", ""},
        {5, "/audio/nettest.wav", "NetworkTest(true)"},
        {6, "/audio/pctest.wav", ""},
    };
    // clang-format on
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.page);
        // Clears the clip left by the previous row, so an old prompt cannot pass for a new one.
        wizard.GetSoundPlayer()->SetClip(QUrl());
        const size_t before = engine_->calls.size();
        NavigationButton(wizard, c.page)->click();
        EXPECT_EQ(wizard.GetStackedWidget()->currentIndex(), c.page);
        EXPECT_EQ(wizard.GetButtonGroup()->checkedId(), c.page);
        EXPECT_TRUE(wizard.GetStackedWidget()->styleSheet().contains(
            QString("/skins/default/DeviceTestForm/bg%1.png);").arg(c.page)));
        EXPECT_EQ(PlayedSound(wizard).toStdString(), c.sound);
        if (*c.engine_call) {
            const std::vector<std::string> calls = engine_->Since(before);
            // Searches all calls since the click rather than the last one, because leaving the
            // previous page adds calls too, such as AudioTest(false) after the microphone page.
            const bool called = std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
                return call.rfind(c.engine_call, 0) == 0;
            });
            EXPECT_TRUE(called) << c.engine_call;
        }
    }
    // The speaker page plays its own music, not a prompt of the wizard.
    NavigationButton(wizard, 1)->click();
    EXPECT_EQ(
        engine_->calls.back(),
        "PlayoutTest(" + (QCoreApplication::applicationDirPath() + "/audio/guide.wav").toStdString() + ")");
}

TEST_F(DeviceTestWizard, TheNetworkButtonDuringASpeakerTestStopsItAndQueuesTheNetworkPrompt)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    NavigationButton(wizard, 1)->click();
    // The slash matches an absolute path, so this is a test that plays a file and not the stopping
    // call PlayoutTest(null).
    ASSERT_EQ(engine_->calls.back().rfind("PlayoutTest(/", 0), 0u);
    const size_t playing = engine_->calls.size();

    NavigationButton(wizard, 5)->click();
    const std::vector<std::string> calls = engine_->Since(playing);
    ASSERT_FALSE(calls.empty());
    // The stop must be the very first call, before the network test starts, so that the music does
    // not go on under the network prompt.
    EXPECT_EQ(calls.front(), "PlayoutTest(null)");
    // Exactly one start: leaving the speaker page must not set off a second network test.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "NetworkTest(true)"), 1);
    EXPECT_EQ(PlayedSound(wizard), "/audio/nettest.wav");
    EXPECT_EQ(wizard.GetStackedWidget()->currentIndex(), 5);
    EXPECT_TRUE(wizard.GetNetworkWidget()->IsChecking());
}

TEST_F(DeviceTestWizard, LeavingAPageStopsTheSpeakerMicrophoneAndCameraTests)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    NavigationButton(wizard, 2)->click();
    EXPECT_TRUE(wizard.GetMicrophoneWidget()->IsTesting());
    NavigationButton(wizard, 3)->click();
    EXPECT_FALSE(wizard.GetMicrophoneWidget()->IsTesting());
    EXPECT_TRUE(wizard.GetCameraWidget()->IsTesting());
    NavigationButton(wizard, 4)->click();
    EXPECT_FALSE(wizard.GetCameraWidget()->IsTesting());
    // Exact counts: each test is stopped once on leaving its page and not again by the later page
    // change.
    EXPECT_EQ(engine_->Count("AudioTest(false)"), 1);
    EXPECT_EQ(engine_->Count("CameraTest(0)"), 1);
    // The pen pad page has no prompt of its own, and the camera prompt must not go on playing over
    // it.
    EXPECT_EQ(wizard.GetSoundPlayer()->GetState(), ClipPlayer::State::kStopped);
}

TEST_F(DeviceTestWizard, AWizardThatGoesMidTestStopsTheMicrophoneAndTheCamera)
{
    struct Ending {
        const char* name;
        std::function<void(QPointer<TeacherDeviceTestWidget>&)> end;
    };
    // Three ways out that run different code: close() goes through the close event, reject() ends
    // the dialog without one, and delete goes straight to the destructor. With two pages each, six
    // wizards are tried.
    const Ending endings[] = {
        {"closed", [](auto& wizard) { wizard->close(); }},
        // As a lesson that ends closes the boxes it opened.
        {"rejected", [](auto& wizard) { wizard->reject(); }},
        {"deleted", [](auto& wizard) { delete wizard.data(); }},
    };
    for (const Ending& ending : endings) {
        for (const int page : {2, 3}) {
            SCOPED_TRACE(std::string(ending.name) + (page == 2 ? ", microphone" : ", camera"));
            Opened<TeacherDeviceTestWidget> opened;
            opened->show();
            NavigationButton(*opened.wizard, page)->click();
            // Taken after the click, so only calls made by the ending itself are counted.
            const size_t from = engine_->calls.size();
            ending.end(opened.wizard);
            // A wizard that deletes itself does so only here. Its destructor therefore runs before
            // the count, which must be one even when both the closing and the destructor take
            // part.
            ProcessDeferredDeletes();
            const std::vector<std::string> calls = engine_->Since(from);
            const std::string stop = page == 2 ? "AudioTest(false)" : "CameraTest(0)";
            EXPECT_EQ(std::count(calls.begin(), calls.end(), stop), 1);
        }
    }
}

struct SignalCase {
    const char* name;
    std::function<void(DeviceTestWidgetEx&)> emit_from_page;
    int page;           // the page shown afterwards, -1: unchanged
    const char* sound;  // the prompt queued, "" for none
};

// Emits the pages' own signals directly, so only the wizard's connections are tested and no device
// test has to reach a result first.
TEST_F(DeviceTestWizard, PageSignalsMoveOnAndReplayPrompts)
{
    // clang-format off
    const SignalCase cases[] = {
        {"prompt start", [](DeviceTestWidgetEx& w) { emit w.GetPromptWidget()->sigButtonClicked(); }, 1, ""},
        {"speaker ok", [](DeviceTestWidgetEx& w) { emit w.GetPlayoutWidget()->sigButtonClickedOk(); }, 2,
         "/audio/mictest.wav"},
        {"microphone next", [](DeviceTestWidgetEx& w) { emit w.GetMicrophoneWidget()->SigNextCheck(); }, 3,
         "/audio/cameratest.wav"},
        {"camera next", [](DeviceTestWidgetEx& w) { emit w.GetCameraWidget()->SigNextCheck(); }, 4, ""},
        {"network next", [](DeviceTestWidgetEx& w) { emit w.GetNetworkWidget()->SigNextCheck(); }, 6,
         "/audio/pctest.wav"},
        {"speaker recheck", [](DeviceTestWidgetEx& w) { emit w.GetPlayoutWidget()->SigReCheck(); }, -1, ""},
        {"microphone recheck", [](DeviceTestWidgetEx& w) { emit w.GetMicrophoneWidget()->SigReCheck(); }, -1,
         "/audio/mictest.wav"},
        {"camera recheck", [](DeviceTestWidgetEx& w) { emit w.GetCameraWidget()->SigReCheck(); }, -1,
         "/audio/cameratest.wav"},
        {"network recheck", [](DeviceTestWidgetEx& w) { emit w.GetNetworkWidget()->SigReCheck(); }, -1,
         "/audio/nettest.wav"},
        {"computer retry", [](DeviceTestWidgetEx& w) { emit w.GetComputerWidget()->SigRetryCheck(); }, -1,
         "/audio/pctest.wav"},
        {"network retry (not wired)", [](DeviceTestWidgetEx& w) { emit w.GetNetworkWidget()->SigRetryCheck(); },
         -1, ""},
    };
    // clang-format on
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wizard for each row starts on page 0 with no clip, which is why rows with page
        // -1 expect index 0 below.
        Opened<TeacherDeviceTestWidget> opened;
        DeviceTestWidgetEx& wizard = *opened.wizard;
        const size_t before = engine_->calls.size();
        c.emit_from_page(wizard);
        EXPECT_EQ(wizard.GetStackedWidget()->currentIndex(), c.page < 0 ? 0 : c.page);
        EXPECT_EQ(PlayedSound(wizard).toStdString(), c.sound);
        // The speaker test's music is its sound: the speaker page starts it.
        const bool music = c.page == 1 || std::string(c.name) == "speaker recheck";
        const std::vector<std::string> calls = engine_->Since(before);
        // The playing call must be the last one, since entering the speaker page also makes other
        // engine calls. Rows without music must not end in one.
        EXPECT_EQ(!calls.empty() && calls.back().rfind("PlayoutTest(/", 0) == 0, music);
    }
}

struct WarnCase {
    const char* name;
    // Index into GetWarnLabels(), which begins with the speaker and so is one less than the page
    // number.
    int mark;
    std::function<void(DeviceTestWidgetEx&, bool)> warn;
    const char* sound;
};

// One wizard serves all rows, so each row has to end with its mark hidden and no clip queued. The
// speaker's error sound lies under /wav, the other two under /audio.
TEST_F(DeviceTestWizard, AFailedTestShowsItsMarkWithItsErrorPromptAndAPassHidesIt)
{
    // clang-format off
    const WarnCase cases[] = {
        {"speaker", 0, [](DeviceTestWidgetEx& w, bool s) { emit w.GetPlayoutWidget()->SigWarn(s); },
         "/wav/speakererror.wav"},
        {"microphone", 1, [](DeviceTestWidgetEx& w, bool s) { emit w.GetMicrophoneWidget()->SigWarn(s); },
         "/audio/micerror.wav"},
        {"camera", 2, [](DeviceTestWidgetEx& w, bool s) { emit w.GetCameraWidget()->SigWarn(s); },
         "/audio/cameraerror.wav"},
    };
    // clang-format on
    Opened<StudentDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    for (const WarnCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* mark = wizard.GetWarnLabels().at(c.mark);
        c.warn(wizard, true);
        // The wizard is never shown here, so isVisible() would be false in any case; isHidden()
        // reports the label's own state.
        EXPECT_FALSE(mark->isHidden());
        EXPECT_EQ(PlayedSound(wizard).toStdString(), c.sound);
        // Empties the player so that a sound queued by the passing result would be noticed.
        wizard.GetSoundPlayer()->SetClip(QUrl());
        c.warn(wizard, false);
        EXPECT_TRUE(mark->isHidden());
        EXPECT_EQ(PlayedSound(wizard), "");
    }
    // The pen pad's mark exists but nothing shows it.
    EXPECT_TRUE(wizard.GetWarnLabels().at(3)->isHidden());
}

TEST_F(DeviceTestWizard, ClosingStoresAndReportsAVerdictOnlyWhenATestCameToOne)
{
    // Closed on the prompt page, nothing was tested: no device is called
    // faulty. A test that failed is reported, the untested pages with it.
    struct Case {
        const char* ran;  // "" (none), "microphone" or "camera"
        bool reported;
    };
    for (const Case& c : {Case{"", false}, Case{"microphone", true}, Case{"camera", true}}) {
        SCOPED_TRACE(c.ran);
        // A known record that no save produces, so an untouched file can be told from a rewritten
        // one.
        DeviceConfig().SetDeviceTest("{}");
        Opened<TeacherDeviceTestWidget> opened;
        // Watches the wizard without owning it, so the last check can see that closing deleted it.
        QPointer<DeviceTestWidgetEx> wizard = opened.wizard.data();
        wizard->show();
        const std::string ran = c.ran;
        if (ran == "microphone")
            QMetaObject::invokeMethod(wizard->GetMicrophoneWidget(), "OnAudioDisEnable");
        else if (ran == "camera")
            QMetaObject::invokeMethod(wizard->GetCameraWidget(), "OnCameraDisEnable");
        // Attached after the failed test and before the click, so it counts only what closing
        // reports.
        QSignalSpy results(wizard.data(), &DeviceTestWidgetEx::SigTestResult);
        wizard->GetCloseButton()->click();
        if (c.reported) {
            ASSERT_EQ(results.count(), 1);
            // One failed test is enough for a report, and the pages that were not tested count as
            // failed in it: a failed microphone also gives false for speaker and camera.
            EXPECT_EQ(results.at(0), (QVariantList{false, false, false}));
            EXPECT_EQ(DeviceConfig().GetDeviceTest(),
                      "{\n    \"camera\": false,\n    \"micro-phone\": false,\n    \"play-out\": false\n}\n");
        } else {
            EXPECT_EQ(results.count(), 0);
            EXPECT_EQ(DeviceConfig().GetDeviceTest(), "{}") << "the stored result stays";
        }
        // The wizard still exists at this point because its deletion is only queued; both windows
        // must already be gone from the screen.
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_FALSE(wizard->GetShadowWindow()->isVisible());
        ProcessDeferredDeletes();
        EXPECT_TRUE(wizard.isNull());
    }
}

TEST_F(DeviceTestWizard, TheComputerPagesFinishClosesLikeTheCloseButton)
{
    Opened<StudentDeviceTestWidget> opened;
    QPointer<DeviceTestWidgetEx> wizard = opened.wizard.data();
    // No test was answered: no verdict at all.
    const size_t before = engine_->calls.size();
    QSignalSpy results(wizard.data(), &DeviceTestWidgetEx::SigTestResult);
    // Calls the slot by name through the meta object, which also works when it is not public.
    QMetaObject::invokeMethod(wizard->GetComputerWidget(), "OnFinishCheck");
    EXPECT_EQ(results.count(), 0);
    const std::vector<std::string> calls = engine_->Since(before);
    ASSERT_FALSE(calls.empty());
    // Closing stops the speaker test first, even though none was started in this wizard.
    EXPECT_EQ(calls.front(), "PlayoutTest(null)");
    ProcessDeferredDeletes();
    EXPECT_TRUE(wizard.isNull());
}

// A QDialog normally rejects on Escape and presses its default button on Enter; either would end
// the wizard by accident in the middle of a test.
TEST_F(DeviceTestWizard, EscapeAndEnterDoNotCloseTheWizard)
{
    Opened<StudentDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    wizard.show();
    QApplication::setActiveWindow(&wizard);
    QSignalSpy results(&wizard, &DeviceTestWidgetEx::SigTestResult);
    // Keys go to the window and to the focused child, because a focused button would handle Enter
    // itself. Without a focus widget both go to the wizard.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &wizard;
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&wizard, key);
        QTest::keyClick(focused, key);
    }
    ProcessDeferredDeletes();
    // Stops the test if the wizard was deleted, because the reference used below would then be
    // dangling.
    ASSERT_FALSE(opened.wizard.isNull());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(results.count(), 0);
    // Without keyboard focus the close button cannot be pressed with a key.
    EXPECT_EQ(wizard.GetCloseButton()->focusPolicy(), Qt::NoFocus);
}

TEST_F(DeviceTestWizard, ShowWidgetRunsModalThroughTheHookOrShowsWithItsShadow)
{
    {
        Opened<TeacherDeviceTestWidget> opened;
        // Stands in for the modal loop, which would otherwise block the test. It closes the wizard
        // and answers 7, a number that must come back unchanged from ShowWidget. The inner scope
        // removes the answerer before the wizard is shown without a modal loop.
        test::ScopedModalAnswerer answerer([](QObject* dialog) {
            QMetaObject::invokeMethod(dialog, "OnCloseWidget");
            return 7;
        });
        QSignalSpy results(opened.wizard.data(), &DeviceTestWidgetEx::SigTestResult);
        EXPECT_EQ(opened->ShowWidget(true), 7);
        EXPECT_EQ(answerer.count(), 1);
        EXPECT_EQ(results.count(), 0) << "closed before any test came to a verdict";
    }
    Opened<TeacherDeviceTestWidget> opened;
    // Without the modal loop the call returns 0 at once and leaves the wizard and its shadow on
    // screen.
    EXPECT_EQ(opened->ShowWidget(false), 0);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->GetShadowWindow()->isVisible());
}

TEST_F(DeviceTestWizard, ReportsTheDeviceListsInOrderAndRelaysVerdicts)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    // One list filled by three signals records their order, which a separate spy for each could
    // not show. simplified() folds the line breaks of the JSON into single spaces.
    std::vector<std::string> order;
    QObject::connect(&wizard, &DeviceTestWidgetEx::SigPlayoutList,
                     [&](const QString& t) { order.push_back("playout:" + t.simplified().toStdString()); });
    QObject::connect(&wizard, &DeviceTestWidgetEx::SigMicphoneList,
                     [&](const QString& t) { order.push_back("micphone:" + t.simplified().toStdString()); });
    QObject::connect(&wizard, &DeviceTestWidgetEx::SigCameraList,
                     [&](const QString& t) { order.push_back("camera:" + t.simplified().toStdString()); });
    wizard.ReportDeviceLists();
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  R"(playout:[ { "spk-1": "Speakers" }, { "spk-1": "Speakers", "spk-2": "Headphones" } ])",
                  R"(micphone:[ { "mic-1": "Built-in microphone" } ])",
                  R"(camera:[ { "cam-1": "USB camera" } ])"}));

    QSignalSpy voice(&wizard, &DeviceTestWidgetEx::SigVoiceTestResult);
    QSignalSpy micphone(&wizard, &DeviceTestWidgetEx::SigMicphoneTestResult);
    QSignalSpy camera(&wizard, &DeviceTestWidgetEx::SigCameraTestResult);
    QSignalSpy network(&wizard, &DeviceTestWidgetEx::SigNetworkTestResult);
    QSignalSpy computer(&wizard, &DeviceTestWidgetEx::SigComputerTestResult);
    emit wizard.GetPlayoutWidget()->SigTestResult(true, "");
    emit wizard.GetMicrophoneWidget()->SigTestResult(false, "m");
    emit wizard.GetCameraWidget()->SigTestResult(true, "c");
    QMetaObject::invokeMethod(wizard.GetNetworkWidget(), "OnNetworkCheckError");
    // The wizard's signal carries only the verdict and an empty text; the three numbers are not
    // passed on.
    QMetaObject::invokeMethod(wizard.GetComputerWidget(), "OnComputerChecked", Q_ARG(bool, true),
                              Q_ARG(int, 5), Q_ARG(int, 6), Q_ARG(int, 7));
    // value(0) gives an empty list when the signal never came, so the comparison fails cleanly
    // where at(0) would go out of range.
    EXPECT_EQ(voice.value(0), (QVariantList{true, ""}));
    EXPECT_EQ(micphone.value(0), (QVariantList{false, "m"}));
    EXPECT_EQ(camera.value(0), (QVariantList{true, "c"}));
    EXPECT_EQ(network.value(0), (QVariantList{false, ""}));
    EXPECT_EQ(computer.value(0), (QVariantList{true, ""}));
    EXPECT_FALSE(wizard.GetNetworkWidget()->IsTestOk());
    EXPECT_TRUE(wizard.GetComputerWidget()->IsTestOk());
}

TEST_F(DeviceTestWizard, WithoutAnEngineThereAreNoDevices)
{
    // The engine goes before the wizard is built, so its pages start without one.
    engine_.reset();
    // The pages ask the engine manager, which has none before the shell's Init.
    ASSERT_EQ(GetDeviceTestEngine(), CallEngineLibrary::Manager()->GetAvCallEngine());
    // The engine manager is shared by the whole program, so whether it has an engine depends on
    // which tests ran before.
    if (GetDeviceTestEngine())
        GTEST_SKIP() << "an earlier test of this program initialised the engines";
    Opened<StudentDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    QSignalSpy lists(&wizard, &DeviceTestWidgetEx::SigCameraList);
    QSignalSpy voice(&wizard, &DeviceTestWidgetEx::SigVoiceTestResult);
    QSignalSpy micphone(&wizard, &DeviceTestWidgetEx::SigMicphoneTestResult);
    QSignalSpy camera(&wizard, &DeviceTestWidgetEx::SigCameraTestResult);
    wizard.ReportDeviceLists();
    ASSERT_EQ(lists.count(), 1);
    EXPECT_EQ(lists.at(0).at(0).toString().simplified(), "[ ]");
    // The pages report at once that no usable device was detected. Speaker, microphone and camera
    // each send false with this text, although no test was started.
    const QVariantList none{false, QStringLiteral("未检测到可用设备")};
    EXPECT_EQ(voice.value(0), none);
    EXPECT_EQ(micphone.value(0), none);
    EXPECT_EQ(camera.value(0), none);
    EXPECT_FALSE(wizard.SelectCamera("cam-1"));
    EXPECT_FALSE(wizard.SelectPlayoutDevice("spk-1"));
    // No result is checked from here on: turning to each page, initialising and closing must
    // simply get through with a null engine.
    for (int page = 0; page <= 6; ++page)
        wizard.OnTurnPage(page);
    wizard.OnInitDevice();
    wizard.OnCloseWidget();
}

TEST_F(DeviceTestWizard, SelectingADeviceNeedsAListedIdAndWritesADebugLine)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    test::LogLines debug;
    const size_t before = engine_->calls.size();
    EXPECT_FALSE(wizard.SelectPlayoutDevice(""));
    EXPECT_TRUE(debug.All().contains("SelectPlayoutDevice:"));
    // An empty id is logged but turned away before it reaches the engine, so the number of calls
    // stays the same.
    EXPECT_EQ(engine_->calls.size(), before);

    EXPECT_FALSE(wizard.SelectPlayoutDevice("spk-9"));
    EXPECT_TRUE(wizard.SelectPlayoutDevice("spk-2"));
    EXPECT_TRUE(debug.All().contains("SelectPlayoutDevice:spk-2"));
    EXPECT_EQ(engine_->calls.back(), "SetPlayoutDevice(spk-2)");
    // An accepted choice goes to the engine and also into the settings file, where a new
    // DeviceConfig finds it.
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-2");

    EXPECT_FALSE(wizard.SelectMicphone(""));
    EXPECT_TRUE(wizard.SelectMicphone("mic-1"));
    EXPECT_TRUE(debug.All().contains("SelectMicphone:mic-1"));
    EXPECT_EQ(DeviceConfig().GetInputName(), "mic-1");
    EXPECT_FALSE(wizard.SelectCamera(""));
    // Ids are compared with their case, so CAM-1 does not match cam-1.
    EXPECT_FALSE(wizard.SelectCamera("CAM-1"));
    EXPECT_TRUE(wizard.SelectCamera("cam-1"));
    EXPECT_TRUE(debug.All().contains("SelectCamera:cam-1"));
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "cam-1");
}

TEST_F(DeviceTestWizard, VolumesArePercentagesUpToAHundredForANamedDevice)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    test::LogLines debug;
    QSlider* speaker = wizard.GetPlayoutWidget()->GetVolumeSlider();
    QSlider* microphone = wizard.GetMicrophoneWidget()->GetVolumeSlider();
    // A refused call is still logged, with the volume before the id.
    EXPECT_FALSE(wizard.SetPlayoutVolume("spk-1", 101));
    EXPECT_TRUE(debug.All().contains("SetPlayoutVolume:101, spk-1"));
    EXPECT_FALSE(wizard.SetPlayoutVolume("", 50));
    EXPECT_TRUE(wizard.SetPlayoutVolume("spk-1", 100));
    EXPECT_EQ(speaker->value(), 255);
    // The id only has to be non-empty; it is not looked up in the device list.
    EXPECT_TRUE(wizard.SetPlayoutVolume("anything", 50));
    // Percentages are scaled to the slider's 0 to 255 and rounded down: 50 * 255 / 100 is 127.5
    // and becomes 127, which is also the value sent to the engine.
    EXPECT_EQ(speaker->value(), 127);
    EXPECT_EQ(engine_->calls.back(), "SetPlayoutVolume(127)");

    EXPECT_FALSE(wizard.SetMicphoneVolume("mic-1", 101));
    EXPECT_TRUE(debug.All().contains("SetMicphoneVolume:101, mic-1"));
    EXPECT_FALSE(wizard.SetMicphoneVolume("", 10));
    EXPECT_TRUE(wizard.SetMicphoneVolume("mic-1", 100));
    EXPECT_EQ(microphone->value(), 255);
}

TEST_F(DeviceTestWizard, EachDeviceChangeReloadsTheMicrophoneAndCameraListsAfterTheDelay)
{
    Opened<TeacherDeviceTestWidget> opened;
    DeviceTestWidgetEx& wizard = *opened.wizard;
    constexpr int kDelayMs = 60;
    // Replaces the normal delay so that the test does not have to wait for it.
    wizard.SetDeviceReloadDelay(kDelayMs);
    test::LogLines debug;
    QSignalSpy changes(&wizard, &DeviceTestWidgetEx::SigDeviceChange);
    // Building the wizard may already have read the lists, so the checks below count from these
    // values.
    const int microphones = engine_->Count("GetAudioDeviceInfo");
    const int cameras = engine_->Count("GetCameraDeviceInfo");
    const int speakers = engine_->Count("GetPlayoutDeviceInfo");

    QElapsedTimer clock;
    clock.start();
    wizard.OnDeviceEvent(kDeviceArrival);
    wizard.OnDeviceEvent(kDeviceRemoveComplete);
    wizard.OnDeviceEvent(0x0007);  // another device message: ignored
    // The signal goes out at once for both events, while the lists are read only after the delay;
    // the third message adds nothing.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(debug.All().contains("device change event"));
    EXPECT_EQ(engine_->Count("GetAudioDeviceInfo"), microphones);

    // Two events lead to two reloads: the second neither replaces nor merges with the first. The
    // deadline is left to WaitUntil, so a slow machine does not break the check.
    ASSERT_TRUE(test::WaitUntil([&] { return engine_->Count("GetCameraDeviceInfo") == cameras + 2; }));
    // The clock started before the first event, so the measured time cannot be shorter than the
    // delay.
    EXPECT_GE(clock.elapsed(), kDelayMs);
    EXPECT_EQ(engine_->Count("GetAudioDeviceInfo"), microphones + 2);
    // The speakers are reloaded when their page is entered, not here.
    EXPECT_EQ(engine_->Count("GetPlayoutDeviceInfo"), speakers);
    // As a child of the wizard, the notifier is deleted together with it.
    EXPECT_EQ(wizard.GetDeviceNotifier()->parent(), &wizard);
}

TEST(UsbDeviceNotifier, OnlyArrivalsAndRemovalsAreDeviceChanges)
{
    EXPECT_EQ(DeviceEventFromAction("add"), kDeviceArrival);
    EXPECT_EQ(DeviceEventFromAction("remove"), kDeviceRemoveComplete);
    // Any other action maps to 0, meaning no device change. "ADD" is in the list because the match
    // depends on case.
    for (const char* other : {"bind", "unbind", "change", "move", "online", "", "ADD"})
        EXPECT_EQ(DeviceEventFromAction(other), 0) << other;
    EXPECT_EQ(DeviceEventFromAction(nullptr), 0);
    // Listening or not (a container may have no udev netlink), it is safe.
    UsbDeviceNotifier notifier;
    QSignalSpy events(&notifier, &UsbDeviceNotifier::DeviceEvent);
    // Gives a notifier that did start listening the chance to deliver events; creating it must not
    // report devices that are already plugged in.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.count(), 0);
}

}  // namespace
}  // namespace velqo
