/*
 * Checks the speaker page against a recording engine: which devices it lists, how choices, volume
 * and mute become engine calls and stored settings, and how playing and the user's answers turn
 * into signals. The fixture gives each test an engine with two speakers and an empty settings
 * file, and MakePage connects a recorder that keeps the page's signals in order. Tests act on the
 * controls or call the slots directly, then compare the engine's call log, the recorded signals
 * and DeviceConfig. The device list text and a helper that writes a wave file are covered here
 * too.
 */
#include "mirolan/devicetest/playout_test_widget.h"

#include "mediacall/clip_player.h"

#include "mirolan/devicetest/audio_test_prompt_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"
#include "tests/mirolan/devicetest/page_signals.h"
#include "tests/mirolan/devicetest/recording_engine.h"
#include "tests/mirolan/session/log_lines.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace velqo {
namespace {

using test::PageSignals;

class SpeakerPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chosen speaker is kept in a file that outlasts a test, so a leftover choice would
        // change what the next page selects.
        QFile::remove(DeviceConfig::DefaultPath());
        engine_ = std::make_unique<test::RecordingEngine>();
        engine_->speakers = {{L"spk-1", L"Speakers"}, {L"spk-2", L"Headphones"}};
        engine_->playout_volume = 200;
    }
    // Builds a page and records its signals from then on; those emitted during construction are
    // not recorded. The engine and any stored choice must be set up before the call, because the
    // new page already shows them.
    std::unique_ptr<PlayoutTestWidget> MakePage()
    {
        auto page = std::make_unique<PlayoutTestWidget>();
        // With no pause, the results of a clip's end can be checked straight after OnClipEnded.
        page->SetEndPause(0);
        signals_.Watch(page.get(), &PlayoutTestWidget::sigButtonClickedOk, "ok");
        signals_.Watch(page.get(), &PlayoutTestWidget::SigWarn, "warn");
        signals_.Watch(page.get(), &PlayoutTestWidget::SigReCheck, "recheck");
        signals_.Watch(page.get(), &PlayoutTestWidget::SigTestResult, "result");
        return page;
    }
    static QPushButton* Answer(const PlayoutTestWidget& page, QDialogButtonBox::StandardButton which)
    {
        return page.GetAnswerBox()->button(which);
    }
    static QPushButton* PromptButton(const PlayoutTestWidget& page, QDialogButtonBox::StandardButton which)
    {
        return page.GetTroublePrompt()->GetButtonBox()->button(which);
    }
    // The log entry expected from the engine when the guide sound is started.
    static std::string GuideCall()
    {
        return "PlayoutTest(" + PlayoutTestWidget::GetGuideWavPath().toStdString() + ")";
    }

    std::unique_ptr<test::RecordingEngine> engine_;
    PageSignals signals_;
};

// The list is cumulative: the k-th element holds the first k devices by id, so three devices give
// objects of one, two and three entries. A device with an empty id is dropped and adds no element,
// so three devices with one such id give two elements.
TEST(DeviceListText, EachElementHoldsTheDevicesSoFarInIdOrderWithoutEmptyIds)
{
    struct Case {
        const char* name;
        DeviceNames devices;
        const char* expected;  // compact JSON
    };
    const Case cases[] = {
        {"none", {}, "[]"},
        {"three",
         {{L"c", L"Cam C"}, {L"a", L"Cam A"}, {L"b", L"Cam B"}},
         R"([{"a":"Cam A"},{"a":"Cam A","b":"Cam B"},{"a":"Cam A","b":"Cam B","c":"Cam C"}])"},
        {"one empty id",
         {{L"", L"Ghost"}, {L"mic-2", L"Desk"}, {L"mic-1", L"麦克风"}},
         R"([{"mic-1":"麦克风"},{"mic-1":"麦克风","mic-2":"Desk"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = DeviceListText(c.devices);
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        ASSERT_TRUE(document.isArray());
        // Parsing drops the spacing and sorts the keys, so this compares only the content. The
        // exact text is compared below.
        EXPECT_EQ(document.toJson(QJsonDocument::Compact).toStdString(), c.expected);
        // The indented form, not the compact one.
        EXPECT_EQ(text, QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    }
}

TEST_F(SpeakerPage, ListsTheSpeakersAndKeepsTheStoredChoiceOrStoresTheFirst)
{
    DeviceConfig().SetPlayoutName("spk-2");
    auto page = MakePage();
    EXPECT_EQ(page->GetDeviceCombo()->count(), 2);
    EXPECT_EQ(page->GetDeviceCombo()->currentText(), "Headphones");
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-2");
    // A reload does not change the engine's speaker.
    EXPECT_EQ(engine_->Count("SetPlayoutDevice(spk-2)"), 0);
    // The slider starts from the volume the engine reports, which SetUp made 200.
    EXPECT_EQ(page->GetVolumeSlider()->value(), 200);

    // The stored speaker went away: the first one takes its place.
    engine_->speakers.erase(L"spk-2");
    // PrepareTest reads the speakers again, so the removed one disappears from the list and the
    // stored choice is replaced.
    page->PrepareTest();
    EXPECT_EQ(page->GetDeviceCombo()->count(), 1);
    EXPECT_EQ(page->GetDeviceCombo()->currentData().toString(), "spk-1");
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-1");
    EXPECT_TRUE(signals_.Take().isEmpty());
}

TEST_F(SpeakerPage, NoSpeakerFailsTheTestAndClearsTheStoredChoice)
{
    DeviceConfig().SetPlayoutName("spk-1");
    engine_->speakers.clear();
    auto page = MakePage();
    QSignalSpy lists(page.get(), &PlayoutTestWidget::SigPlayoutList);
    test::LogLines debug;
    // Sends the list and, as there is no speaker, the failed result too. The recorder was
    // connected only after construction, so the result seen below comes from this call.
    page->EmitPlayoutList();
    ASSERT_EQ(lists.count(), 1);
    // The indented form of an empty array ends in a newline, which trimmed() removes.
    EXPECT_EQ(lists.at(0).at(0).toString().trimmed(), "[\n]");
    EXPECT_EQ(debug.All(), QStringList{"play-out device: " + lists.at(0).at(0).toString()});
    EXPECT_EQ(signals_.Take(), QStringList{"result(false,\"未检测到可用设备\")"});
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "");
    EXPECT_FALSE(page->IsTestOk());
}

TEST_F(SpeakerPage, ChoosingASpeakerGoesToTheEngineAndTheSettingsWithItsWholeUtf8Id)
{
    // The id has over 600 characters, mixes scripts and ends in a character outside the 16-bit
    // range, so a fixed-size buffer or a narrow conversion on the way to the engine or the
    // settings would alter it.
    const std::wstring long_id = L"usb-扬声器-ü-" + std::wstring(600, L'x') + L"-\U0001F50A";
    engine_->speakers[long_id] = L"耳机 🎧";
    auto page = MakePage();
    const QString id = QString::fromStdWString(long_id);
    // Contains lower-case letters, so the upper-case form is a different id and is refused.
    EXPECT_FALSE(page->SelectPlayoutDevice(id.toUpper()));
    EXPECT_FALSE(page->SelectPlayoutDevice("SPK-1"));  // ids compare case-sensitively
    EXPECT_TRUE(page->SelectPlayoutDevice(id));
    EXPECT_EQ(page->GetDeviceCombo()->currentText(), QString::fromStdWString(L"耳机 🎧"));
    EXPECT_EQ(engine_->calls.back(), "SetPlayoutDevice(" + id.toStdString() + ")");
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), id.toStdString());

    // A pick in the list does the same.
    page->GetDeviceCombo()->setCurrentIndex(page->GetDeviceCombo()->findData("spk-1"));
    EXPECT_EQ(engine_->calls.back(), "SetPlayoutDevice(spk-1)");
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-1");
}

TEST_F(SpeakerPage, VolumePercentagesMapOntoTheEngineScale)
{
    auto page = MakePage();
    // The slider value is percent * 255 / 100, rounded down: 33 gives 84.15 and becomes 84, 50
    // gives 127.5 and becomes 127, 99 gives 252.45 and becomes 252.
    const struct {
        int percent;
        int slider;
    } cases[] = {{0, 0}, {1, 2}, {33, 84}, {50, 127}, {99, 252}, {100, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        // Moves the slider to a value that no case expects, so each case is a real change; a
        // slider reports nothing when set to the value it already has.
        page->GetVolumeSlider()->setValue(60);
        EXPECT_TRUE(page->SetPlayoutVolume(c.percent));
        EXPECT_EQ(page->GetVolumeSlider()->value(), c.slider);
        EXPECT_EQ(engine_->calls.back(), "SetPlayoutVolume(" + std::to_string(c.slider) + ")");
    }
}

TEST_F(SpeakerPage, MuteFollowsTheVolumeAndSilencesWithoutMovingTheSlider)
{
    auto page = MakePage();
    QCheckBox* mute = page->GetMuteBox();
    EXPECT_FALSE(mute->isChecked());
    page->GetVolumeSlider()->setValue(0);
    EXPECT_TRUE(mute->isChecked());
    page->GetVolumeSlider()->setValue(90);
    EXPECT_FALSE(mute->isChecked());

    const size_t before = engine_->calls.size();
    // Muting sends 0 to the engine but leaves the slider at 90, and that position is what the
    // second click sends back.
    mute->click();
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(page->GetVolumeSlider()->value(), 90);
    mute->click();
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"SetPlayoutVolume(0)", "SetPlayoutVolume(90)"}));
}

// A short silent wave file: 16-bit mono PCM at 8 kHz.
void WriteSilentWave(const QString& path, int samples)
{
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the numbers in a RIFF file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 data_size = quint32(samples) * 2;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. For
    // 40000 samples the data takes 80000 bytes and this field is 80036.
    out << quint32(36 + data_size);
    out.writeRawData("WAVEfmt ", 8);
    // In order: length of the format block, PCM, one channel, samples per second, bytes per second
    // (8000 * 2), bytes per sample frame and bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << data_size;
    wave.append(QByteArray(int(data_size), '\0'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wave);
}

TEST_F(SpeakerPage, PlayTogglesTheEnginesTestSound)
{
    auto page = MakePage();
    // The clock plays a real file (the test program's folder has no guide).
    QTemporaryDir folder;
    const QString music = folder.filePath("music.wav");
    // Five seconds of sound, so the clip does not run out while the playing state is being
    // checked.
    WriteSilentWave(music, 8000 * 5);
    page->GetClockPlayer()->SetClip(QUrl::fromLocalFile(music));
    const size_t before = engine_->calls.size();
    page->StartPlay();
    EXPECT_TRUE(page->GetPlayBox()->isChecked());
    ASSERT_EQ(engine_->Since(before), std::vector<std::string>{GuideCall()});
    EXPECT_EQ(page->GetClockPlayer()->GetState(), ClipPlayer::State::kPlaying);

    // The first click stops the sound that StartPlay began and the second starts it again. The
    // clock player has to follow the engine each time.
    page->GetPlayBox()->click();
    EXPECT_EQ(engine_->calls.back(), "PlayoutTest(null)");
    EXPECT_EQ(page->GetClockPlayer()->GetState(), ClipPlayer::State::kStopped);
    page->GetPlayBox()->click();
    EXPECT_EQ(engine_->calls.back(), GuideCall());

    page->StopTest();
    EXPECT_EQ(engine_->calls.back(), "PlayoutTest(null)");
    EXPECT_EQ(page->GetClockPlayer()->GetState(), ClipPlayer::State::kStopped);
}

TEST_F(SpeakerPage, TheEndOfTheMusicEndsTheTest)
{
    auto page = MakePage();
    page->StartPlay();
    // The duration comes first because a progress bar ignores a value above its maximum, so 3000
    // can show only once the range reaches 4000.
    page->OnSetDuration(4000);
    page->OnSetPosition(3000);
    EXPECT_EQ(page->GetProgressBar()->value(), 3000);
    const size_t before = engine_->calls.size();
    page->OnClipEnded();
    // One ending sends the stop call twice. The comparison is exact, so any change in the number
    // of calls shows up here.
    EXPECT_EQ(engine_->Since(before), (std::vector<std::string>{"PlayoutTest(null)", "PlayoutTest(null)"}));
    EXPECT_EQ(page->GetProgressBar()->value(), 0);
    EXPECT_FALSE(page->GetPlayBox()->isChecked());
    EXPECT_EQ(page->GetClockPlayer()->GetState(), ClipPlayer::State::kStopped);
}

TEST_F(SpeakerPage, AnswersAndTheTroublePrompt)
{
    auto page = MakePage();
    page->StartPlay();
    Answer(*page, QDialogButtonBox::Cancel)->click();  // "不能"
    EXPECT_EQ(signals_.Take(), (QStringList{"warn(true)", "result(false,\"\")"}));
    EXPECT_EQ(engine_->calls.back(), "PlayoutTest(null)");
    EXPECT_FALSE(page->GetPlayBox()->isChecked());
    // The page itself is never shown, so isVisible() would be false for both views; isHidden()
    // tells which one was hidden explicitly.
    EXPECT_TRUE(page->GetTestView()->isHidden());
    EXPECT_FALSE(page->GetTroublePrompt()->isHidden());
    EXPECT_FALSE(page->IsTestOk());

    PromptButton(*page, QDialogButtonBox::Ok)->click();  // "重新检测"
    // The order is part of the check: the recheck is announced before the warning is taken back.
    EXPECT_EQ(signals_.Take(), (QStringList{"recheck()", "warn(false)"}));
    EXPECT_FALSE(page->GetTestView()->isHidden());
    EXPECT_TRUE(page->GetTroublePrompt()->isHidden());

    Answer(*page, QDialogButtonBox::Ok)->click();  // "能"
    EXPECT_EQ(signals_.Take(), (QStringList{"ok()", "warn(false)", "result(true,\"\")"}));
    EXPECT_TRUE(page->IsTestOk());
    // The third button of the answer box emits none of the recorded signals.
    Answer(*page, QDialogButtonBox::Ignore)->click();
    EXPECT_TRUE(signals_.Take().isEmpty());

    // "下一项" moves on without touching the verdict.
    page->ShowPromptMessage();
    // Only "ok" is emitted, with no new result, so the verdict from the earlier "能" answer stays.
    PromptButton(*page, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(signals_.Take(), QStringList{"ok()"});
    EXPECT_TRUE(page->IsTestOk());
}

TEST_F(SpeakerPage, StudentLookRecoloursTheControls)
{
    auto page = MakePage();
    // Applied to a finished page, so it has to restyle controls that already exist, including
    // those of the trouble prompt. The checks look for one colour or image path each and leave the
    // rest of the style open.
    page->SetStudentStyle();
    EXPECT_TRUE(page->GetDeviceCombo()->styleSheet().contains("#746568"));
    EXPECT_TRUE(page->GetVolumeSlider()->styleSheet().contains("#746568"));
    EXPECT_TRUE(page->GetPlayBox()->styleSheet().contains("/default/DeviceTestForm/stu/play_normal.png"));
    EXPECT_TRUE(page->GetMuteBox()->styleSheet().contains("/default/DeviceTestForm/stu/voice_pic2.png"));
    EXPECT_TRUE(page->GetProgressBar()->styleSheet().contains("#e46273"));
    EXPECT_TRUE(Answer(*page, QDialogButtonBox::Ok)->styleSheet().contains("#e94f63"));
    EXPECT_TRUE(page->GetTroublePrompt()->GetTextLabel()->text().contains("#746568"));
}

}  // namespace
}  // namespace velqo
