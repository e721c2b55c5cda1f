/*
 * Tests the window that shows a remote participant's devices and machine data and sends changed
 * choices back. JSON texts go in through the window's setters, the widgets are read or operated,
 * and a recording messenger keeps what comes out. The fixture sets up the window, messenger and
 * user id "30002" first, and device texts are accepted just for that id. Tables of cases run on
 * one window, so a case starts from what the one before left.
 */
#include "mirolan/support/remote_device_main_widget.h"

#include "mirolan/support/device_info_messenger.h"
#include "mirolan/support/remote_device_adjust_widget.h"
#include "mirolan/support/remote_device_info_widget.h"
#include "mirolan/support/remote_device_widget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <utility>
#include <vector>

namespace velqo {
namespace {

// Keeps what the window sends, with the code each call stands for.
class RecordingMessenger : public DeviceInfoMessenger {
public:
    void SendDeviceInfo(const QString& json) override { sent.emplace_back("103", json); }
    void SendGetSystemInfo(const QString& json) override { sent.emplace_back("100", json); }
    void SendGetDeviceInfo(const QString& json) override { sent.emplace_back("101", json); }

    // One list for all three kinds of message, so that tests can check the order between kinds as
    // well as the contents.
    std::vector<std::pair<QString, QString>> sent;
};

// Builds one device section. Neither repeated ids nor a current id missing from the list is
// refused, as some tests need exactly those.
QJsonObject Device(const std::vector<std::pair<QString, QString>>& devices, const QString& current)
{
    QJsonArray list;
    for (const auto& [id, name] : devices)
        list.append(QJsonObject{{"devname", name}, {"devid", id}});
    return QJsonObject{{"devlist", list}, {"curdevid", current}, {"mute", false}};
}

// The user id is a JSON value, not a string, so that a test can pass a number. The second speaker
// is the current one, so a list that merely stays on its first row is noticed.
QJsonObject DeviceInfo(const QJsonValue& user, const QJsonObject& camera)
{
    return QJsonObject{
        {"userid", user},
        {"playout", Device({{"p1", "扬声器 1"}, {"p2", "扬声器 2"}}, "p2")},
        {"microphone", Device({{"m1", "麦克风"}}, "m1")},
        {"camera", camera},
    };
}

QString Text(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so equal objects give equal texts and whole messages can
    // be compared as strings.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QStringList Entries(QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

const QJsonObject kCameras =
    Device({{"c1", "前置"}, {"c2", "USB 摄像头"}, {"c3", "虚拟"}, {"c4", "外接"}}, "c1");

class RemoteDeviceWindowTest : public ::testing::Test {
protected:
    RemoteDeviceWindowTest()
    {
        window_.InitializeWindow();
        window_.SetNotifyMsgManager(&messenger_);
        window_.SetUserId("30002");
    }

    RemoteDeviceAdjustWidget* Adjust() const { return window_.Pages()->AdjustPage(); }
    QString CurDevId(const QString& kind) const
    {
        // Missing keys end in an empty string instead of an error, because QJsonValue converts an
        // undefined value to an empty object or string.
        return Adjust()->HeldSettings().value(kind).toObject().value("curdevid").toString();
    }

    // Declared before the window, so it is destroyed after it and the pointer given to the window
    // stays valid for the window's whole life.
    RecordingMessenger messenger_;
    RemoteDeviceMainWidget window_;
};

TEST_F(RemoteDeviceWindowTest, ListsShowTheLastMatchingDeviceOrTheFirst)
{
    struct Case {
        const char* name;
        QJsonObject camera;
        int shown;
        QString held;
    };
    // For the ids a, b, b with current b, row 2 is shown, not row 1. Without a match row 0 is
    // shown and the held id changes to match it, from "zz" to "a". An empty list shows row -1 and
    // the held id becomes empty, even though "a" was received.
    const Case cases[] = {
        {"later of two matches", Device({{"a", "甲"}, {"b", "乙"}, {"b", "丙"}}, "b"), 2, "b"},
        {"no match", Device({{"a", "甲"}, {"b", "乙"}}, "zz"), 0, "a"},
        {"missing curdevid",
         QJsonObject{{"devlist", QJsonArray{QJsonObject{{"devname", "甲"}, {"devid", "a"}}}}}, 0, "a"},
        {"empty list", Device({}, "a"), -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.SetDeviceInfo(Text(DeviceInfo("30002", c.camera)));
        EXPECT_EQ(Adjust()->CameraList()->currentIndex(), c.shown);
        EXPECT_EQ(CurDevId("camera"), c.held);
    }
    EXPECT_EQ(Entries(Adjust()->PlayoutList()), (QStringList{"扬声器 1", "扬声器 2"}));
    // The current speaker is "p2", the second entry, hence row 1.
    EXPECT_EQ(Adjust()->PlayoutList()->currentIndex(), 1);
    EXPECT_EQ(Entries(Adjust()->MicrophoneList()), QStringList{"麦克风"});
}

TEST_F(RemoteDeviceWindowTest, SendGivesBackTheReceivedTextWithTheChosenCamera)
{
    const QJsonObject received = DeviceInfo("30002", kCameras);
    window_.SetDeviceInfo(Text(received));
    // Row 2 is "c3". The received current camera was "c1", so the choice really changes something.
    Adjust()->CameraList()->setCurrentIndex(2);
    Adjust()->SendButton()->click();

    // Only the camera's curdevid may differ from what was received; the lists, the mute flags and
    // the other sections must come back unchanged.
    QJsonObject expected = received;
    QJsonObject camera = kCameras;
    camera.insert("curdevid", "c3");
    expected.insert("camera", camera);
    ASSERT_EQ(messenger_.sent.size(), 1u);
    EXPECT_EQ(messenger_.sent[0].first, "103");
    EXPECT_EQ(messenger_.sent[0].second, Text(expected));
}

TEST_F(RemoteDeviceWindowTest, NothingHeldSendsAnEmptyObject)
{
    Adjust()->SendButton()->click();
    // A new participant: the one before must not get back blanked choices.
    window_.SetDeviceInfo(Text(DeviceInfo("30002", kCameras)));
    window_.SetUserId("30003");
    EXPECT_EQ(Adjust()->CameraList()->count(), 0);
    Adjust()->SendButton()->click();
    ASSERT_EQ(messenger_.sent.size(), 2u);
    // Empty for two reasons: at the first click nothing had been received, and before the second
    // the new user id had dropped both the camera list and the held settings.
    EXPECT_EQ(messenger_.sent[0].second, "{\n}\n");
    EXPECT_EQ(messenger_.sent[1].second, "{\n}\n");
}

TEST_F(RemoteDeviceWindowTest, TextsOfOthersOrBrokenTextsChangeNothing)
{
    const QJsonObject shown = DeviceInfo("30002", kCameras);
    window_.SetDeviceInfo(Text(shown));
    // Moves off the received row 0, so that a text wrongly accepted would be noticed by the choice
    // jumping back.
    Adjust()->CameraList()->setCurrentIndex(1);
    const QJsonObject held = Adjust()->HeldSettings();
    const QJsonObject other = DeviceInfo("30009", Device({{"x", "别人的"}}, "x"));
    // In order: another participant's id, the right id but as a number instead of a string, JSON
    // cut off in the middle, and valid JSON that is an array rather than an object.
    const QString ignored[] = {
        Text(other),
        Text(DeviceInfo(30002, Device({{"x", "数字 id"}}, "x"))),
        "{\"userid\": \"30002\", \"camera\": ",
        "[1, 2]",
    };
    for (const QString& text : ignored) {
        SCOPED_TRACE(text.toStdString());
        window_.SetDeviceInfo(text);
        EXPECT_EQ(Entries(Adjust()->CameraList()), (QStringList{"前置", "USB 摄像头", "虚拟", "外接"}));
        EXPECT_EQ(Adjust()->CameraList()->currentIndex(), 1);
        EXPECT_EQ(Adjust()->HeldSettings(), held);
    }
}

TEST_F(RemoteDeviceWindowTest, RefreshAsksForMachineThenDevices)
{
    Adjust()->UpdateButton()->click();
    const QString request = "{\n    \"userid\": \"30002\"\n}\n";
    ASSERT_EQ(messenger_.sent.size(), 2u);
    // One click sends two messages with the same body, the machine request (100) before the device
    // request (101).
    EXPECT_EQ(messenger_.sent[0], std::make_pair(QString("100"), request));
    EXPECT_EQ(messenger_.sent[1], std::make_pair(QString("101"), request));

    // Without a messenger both buttons must do nothing. Settings are loaded first, so that the
    // send button does have something it could send.
    window_.SetNotifyMsgManager(nullptr);
    window_.SetDeviceInfo(Text(DeviceInfo("30002", kCameras)));
    Adjust()->UpdateButton()->click();
    Adjust()->SendButton()->click();
    EXPECT_EQ(messenger_.sent.size(), 2u);
}

TEST_F(RemoteDeviceWindowTest, VolumeSlidersMoveOnlyTheirNumbers)
{
    window_.SetDeviceInfo(Text(DeviceInfo("30002", kCameras)));
    const QJsonObject held = Adjust()->HeldSettings();
    // One volume is set through the page's method and the other through the slider itself; both
    // ways must update the number beside the slider, but neither the held settings nor the
    // messenger.
    Adjust()->SetPlayoutVolume(35);
    Adjust()->MicrophoneSlider()->setValue(80);
    EXPECT_EQ(Adjust()->PlayoutValue()->text(), "35");
    EXPECT_EQ(Adjust()->MicrophoneValue()->text(), "80");
    EXPECT_EQ(Adjust()->HeldSettings(), held);
    EXPECT_TRUE(messenger_.sent.empty());
}

// A speaker list whose entries carry the volumes given.
QJsonObject SpeakersWithVolumes(const QJsonValue& first, const QJsonValue& second)
{
    QJsonObject speakers = Device({{"p1", "扬声器 1"}, {"p2", "扬声器 2"}}, "p2");
    // Qt returns copies here, so the changed entries have to be put into a new array and written
    // back into the section.
    QJsonArray list = speakers.value("devlist").toArray();
    QJsonObject one = list[0].toObject();
    QJsonObject two = list[1].toObject();
    one.insert("volume", first);
    two.insert("volume", second);
    speakers.insert("devlist", QJsonArray{one, two});
    return speakers;
}

// The sliders show the volumes of the devices in use as the member's record
// says them; a record without a number leaves a slider as it was.
TEST_F(RemoteDeviceWindowTest, VolumeSlidersShowTheVolumesOfTheMembersRecord)
{
    struct Case {
        const char* name;
        QJsonValue first;
        QJsonValue in_use;
        int shown;
    };
    // The order of the rows matters: "no number" expects the 45 left by the row before it. The
    // second speaker is in use, so the first volume, 30 or 0, must never show. In the last row 400
    // is cut to the slider's maximum of 100.
    const Case cases[] = {
        {"the device in use", 30, 100, 100},
        {"another volume", 30, 45, 45},
        {"no number", 30, "loud", 45},
        {"beyond the slider", 0, 400, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject info = DeviceInfo("30002", kCameras);
        info.insert("playout", SpeakersWithVolumes(c.first, c.in_use));
        window_.SetDeviceInfo(Text(info));
        EXPECT_EQ(Adjust()->PlayoutSlider()->value(), c.shown);
        EXPECT_EQ(Adjust()->PlayoutValue()->text(), QString::number(c.shown));
    }
    EXPECT_TRUE(messenger_.sent.empty()) << "showing a volume sends nothing";
}

TEST_F(RemoteDeviceWindowTest, MachineInfoFillsTheSevenLinesAsPlainText)
{
    // There is no entry for the CPU, so its line must still appear, with nothing after the label.
    const QJsonObject info{{"ipaddr", "10.0.0.8"}, {"netsrv", "电信"},    {"os", "<b>Debian</b> 12"},
                           {"mem", "16 GB"},       {"mainboard", "X570"}, {"client_version", "2.0.1.0"}};
    window_.SetComputerInfo(Text(info));
    QStringList lines;
    for (QLabel* label : window_.Pages()->InfoPage()->Labels()) {
        // Plain text keeps markup in remote data from being rendered; the "<b>" in the system name
        // has to show as typed characters.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        lines << label->text();
    }
    EXPECT_EQ(lines, (QStringList{"IP地址: 10.0.0.8", "运营商: 电信", "操作系统: <b>Debian</b> 12",
                                  "CPU: ", "内存: 16 GB", "主板: X570", "客户端版本号: 2.0.1.0"}));
    // A text that is not JSON leaves the lines as they were instead of blanking them.
    window_.SetComputerInfo("not json");
    EXPECT_EQ(window_.Pages()->InfoPage()->Labels()[0]->text(), "IP地址: 10.0.0.8");
}

TEST_F(RemoteDeviceWindowTest, PagesTurnAndClosingOnlyHides)
{
    EXPECT_EQ(window_.Pages()->Pages()->currentIndex(), 0);
    for (QPushButton* button : window_.Pages()->findChildren<QPushButton*>()) {
        // The button is found by its visible caption, so changing that caption means changing it
        // here too.
        if (button->text() == "设备调试")
            button->click();
    }
    EXPECT_EQ(window_.Pages()->Pages()->currentWidget(), Adjust());
    window_.show();
    window_.SetDeviceInfo(Text(DeviceInfo("30002", kCameras)));
    // Closing must keep the user id and the loaded device list, so that the window can be shown
    // again as it was.
    window_.TitleBar()->CloseButton()->click();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.GetUserId(), "30002");
    EXPECT_EQ(Adjust()->CameraList()->count(), 4);
    EXPECT_TRUE(window_.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window_.size(), QSize(600, 520));
}

}  // namespace
}  // namespace velqo
