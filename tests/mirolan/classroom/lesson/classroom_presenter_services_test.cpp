// The presenter's chat, lock screen and device-information answers against
// scripted peers: what each role may ask of this computer.
#include "mirolan/constants/message_codes.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "platform/kbdguard/keyboard_filter_hook.h"
#include "product_version.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"
#include "tests/mirolan/devicetest/recording_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QJsonArray>
#include <QJsonDocument>

#include <glog/logging.h>

#include <mutex>
#include <vector>

namespace velqo::presenter_test {
namespace {

// Locks the keyboard on a lock message as the student's presenter does, and
// keeps what reaches it.
class LockingPresenter : public ClassroomPresenter {
public:
    using ClassroomPresenter::ClassroomPresenter;
    // Applies whatever lock it is handed without looking at the sender, and does not call the base
    // handler. Refusing a role must therefore happen before this call, and a refused message
    // leaves no entry in locks.
    void OnGetLockScreenMsg(uint sender, bool lock) override
    {
        locks.append({sender, lock});
        LockKeyboard(lock);
    }
    // Records the choice first, then lets the base class act on it. The list thus holds what got
    // past the message filter, even if the base then ignores it.
    void OnDeviceInfo(QString json) override
    {
        device_choices << json;
        ClassroomPresenter::OnDeviceInfo(json);
    }
    // These three replace the base handlers, so a report ends in lists and goes no further.
    // simplified() folds line breaks and runs of blanks into single spaces, which keeps an
    // indented JSON text on one line behind its kind's prefix.
    void OnCameraDeviceList(QString msg) override { lists << "camera " + msg.simplified(); }
    void OnMicphoneDeviceList(QString msg) override { lists << "micphone " + msg.simplified(); }
    void OnPlayoutDeviceList(QString msg) override { lists << "playout " + msg.simplified(); }
    QList<QPair<uint, bool>> locks;
    QStringList device_choices;
    QStringList lists;
};

// The error lines logged while it exists.
class ErrorLines : public google::LogSink {
public:
    // Construction starts the capture and destruction ends it. The destructor's body runs before
    // the members go, so the logger has let go of the sink while the mutex and lines still exist.
    ErrorLines() { google::AddLogSink(this); }
    ~ErrorLines() override { google::RemoveLogSink(this); }
    // Runs on whichever thread logs, hence the lock. The text is copied by its length, because the
    // pointer is the logger's own buffer and is not to be kept after the call.
    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*,
              const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An exact match: warnings and fatal lines are left out, so a count of Lines() is a count
        // of error lines alone.
        if (severity == google::GLOG_ERROR)
            lines_.emplace_back(message, length);
    }
    // Hands out a copy made under the lock, so a caller can index it while other threads go on
    // logging.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The object starts empty, and a key that is absent reads as "" or 0. A missing field thus fails
// the caller's comparison instead of crashing the test.
QJsonObject SentPayload(const ClassroomMessage& message)
{
    QJsonObject object;
    ParsePayloadObject(message.methodparam, &object);
    return object;
}

// Text that is no JSON object gives an empty object here, so its fields read as empty too.
QJsonObject Parsed(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

class ClassroomServicesTest : public ClassroomPresenterTest {
protected:
    void TearDown() override
    {
        // The keyboard filter hangs on the application object, not on the presenter, so it would
        // outlive the lesson and reach the next test. The lock test ends with the keyboard locked
        // and relies on this line.
        UninstallKeyboardFilterHook();
        ClassroomPresenterTest::TearDown();
    }

    // Counts the filter objects themselves. IsInstalledKeyboardFilterHook() answers yes or no and
    // could not tell one filter from two.
    static int Filters() { return QCoreApplication::instance()->findChildren<KeyboardFilter*>().size(); }

    // The last message of that code from sender that peer holds.
    static ClassroomMessage LastOf(const test::RawMqttClient& peer, uint sender, const std::string& code)
    {
        // Stays default-constructed when nothing matches, so callers first wait until the code has
        // arrived. The loop does not stop at a match: a later message replaces an earlier one.
        ClassroomMessage last;
        for (const ClassroomMessage& message : Messages(peer, sender))
            if (message.methodtype == code)
                last = message;
        return last;
    }

    // A system information record that describes this machine, read here
    // from the system's own files, not the sample texts.
    static void ExpectThisMachine(const QJsonObject& system)
    {
        // A prefix check, so the record may add more after the distribution's name.
        EXPECT_TRUE(system.value("os").toString().startsWith(OsReleaseValue("PRETTY_NAME")))
            << system.value("os").toString().toStdString();
        // Some processor architectures have no "model name" line in /proc/cpuinfo; there is then
        // nothing to compare with.
        const QString processor = ProcInfoValue("/proc/cpuinfo", "model name");
        if (!processor.isEmpty())
            EXPECT_EQ(system.value("cpu").toString(), processor);
        // Installed memory is at least what the system counts, and never
        // twice as much.
        const double counted =
            ProcInfoValue("/proc/meminfo", "MemTotal").split(' ').value(0).toDouble() / (1024.0 * 1024.0);
        // counted is in units of 1024 * 1024 kB: a MemTotal of "16303412 kB" splits to 16303412
        // and gives about 15.55. The record's own figure ends in G, such as "16G".
        QString memory = system.value("mem").toString();
        // The letter must be there before chop() removes a character, or a digit would be lost. A
        // failure here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(memory.endsWith('G')) << memory.toStdString();
        memory.chop(1);
        // The 0.05 leaves room for a figure cut to one decimal: with 15.55 counted, "15.5G" still
        // passes, since 15.5 is above 15.50 less rounding.
        EXPECT_GE(memory.toDouble(), counted - 0.05) << memory.toStdString();
        EXPECT_LE(memory.toDouble(), counted * 2) << memory.toStdString();
        // A machine can have several IPv4 addresses, and which one is reported is left open: one
        // of them must match. Without a non-loopback address the field has to be empty.
        QStringList addresses;
        for (const QHostAddress& address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                addresses << address.toString();
        if (addresses.isEmpty())
            EXPECT_EQ(system.value("ipaddr").toString(), QString());
        else
            EXPECT_TRUE(addresses.contains(system.value("ipaddr").toString()))
                << system.value("ipaddr").toString().toStdString() << " not in "
                << addresses.join(' ').toStdString();
        // Fails only when an address exists and netsrv is empty; on a machine without a network
        // either is accepted.
        EXPECT_FALSE(system.value("netsrv").toString().isEmpty() && !addresses.isEmpty());
        EXPECT_EQ(system.value("client_version").toString(), MIROLAN_PRODUCT_VERSION);
    }
    static QString OsReleaseValue(const QString& key)
    {
        QFile file("/etc/os-release");
        file.open(QIODevice::ReadOnly);
        // The '=' is part of the match, so asking for VERSION does not find VERSION_ID. Quotes
        // round the value are removed.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1).remove('"');
        return QString();
    }
    // The value of the first "key : value" line of a /proc file.
    static QString ProcInfoValue(const QString& path, const QString& key)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Read in one go because /proc files report a size of 0, which misleads end-of-file
        // checks. The key is what stands before the first colon, without its padding; the value
        // keeps later colons. With several processors the first one's line is returned.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.section(':', 0, 0).trimmed() == key)
                return line.section(':', 1).trimmed();
        return QString();
    }
};

TEST_F(ClassroomServicesTest, ChatGoesBothWaysWithTheSendersName)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);

    // Chosen to strain the way through JSON and UTF-8: a line break, quotes, a backslash and a
    // character beyond 16 bits must come back unchanged.
    const QString said = QStringLiteral("同学们好，今天讲“二次函数”\n第二行 \"quoted\" \\ 😀");
    presenter_->SendChatMessage(said);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).contains("IM"); }, 5000));
    const QJsonObject sent = SentPayload(Messages(*student).back());
    EXPECT_EQ(sent.value("msg").toString(), said);
    EXPECT_EQ(sent.value("role").toInt(), kRoleTeacher);
    ASSERT_EQ(view_->chat_lines.size(), 1) << "the own line is shown at once";
    // A chat line is the sender's id, the name and the payload text. The payload is compared field
    // by field here, whereas a received one must be passed on letter for letter.
    EXPECT_EQ(view_->chat_lines[0].mid(0, 2), (QStringList{"100", "teacher"}));
    EXPECT_EQ(Parsed(view_->chat_lines[0][2]).value("msg").toString(), said);
    EXPECT_EQ(Parsed(view_->chat_lines[0][2]).value("role").toInt(), kRoleTeacher);

    // The student's line, and one from an account the roster does not name.
    const std::string answer =
        PayloadText(QJsonObject{{"msg", QStringLiteral("老师好！😀")}, {"role", kRoleStudent}, {"time", 1}});
    Say(*student, kStudent, CODE_IM, answer);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->chat_lines.size() == 2; }, 5000));
    EXPECT_EQ(view_->chat_lines[1], (QStringList{"200", "student", QString::fromStdString(answer)}));
    // An account the roster does not name has no role to label its line
    // with: its line is not shown; the student's next one is.
    auto newcomer = Peer(kOtherStudent, true);
    // The newcomer speaks first and the student after it. The student's line marks the end of the
    // wait, and finding it at index 2 shows that the newcomer's was dropped.
    Say(*newcomer, kOtherStudent, CODE_IM, answer);
    Say(*student, kStudent, CODE_IM, answer);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->chat_lines.size() == 3; }, 5000));
    EXPECT_EQ(view_->chat_lines[2].mid(0, 2), (QStringList{"200", "student"}));
}

TEST_F(ClassroomServicesTest, OnlyTheTeacherAndStaffLockTheStudentsKeyboard)
{
    auto* lesson = StartLesson<LockingPresenter>(kStudent, kRoleStudent);
    // In the roster, so that this account's messages are refused for its role and not for being
    // unknown.
    model_->AddUser(kOtherStudent, "student2", kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    auto monitor = Peer(kStranger, true);
    auto classmate = Peer(kOtherStudent, true);
    auto parent = Peer(kParent, true);
    WaitOnline(kOtherStudent);
    auto lock = [](test::RawMqttClient& peer, uint uid, bool on) {
        Say(peer, uid, CODE_LOCK_SCREEN, QJsonObject{{"filterhook", on}});
    };

    // The refused senders go first, without a wait of their own. Had one got through, it would
    // show in the full comparison of locks below.
    lock(*classmate, kOtherStudent, true);
    lock(*parent, kParent, true);
    lock(*teacher, kTeacher, true);
    ASSERT_TRUE(test::WaitUntil([&] { return lesson->locks.size() >= 1; }, 5000));
    EXPECT_TRUE(IsInstalledKeyboardFilterHook());

    // The second message reaches the handler again, yet must not add a filter: one unlock later
    // has to free the keyboard.
    lock(*teacher, kTeacher, true);
    ASSERT_TRUE(test::WaitUntil([&] { return lesson->locks.size() >= 2; }, 5000));
    EXPECT_EQ(Filters(), 1) << "locked twice, filtered once";

    // Again the refused sender first. The third entry must be kStranger's, which also shows that
    // someone other than the one who locked may unlock.
    lock(*classmate, kOtherStudent, false);
    lock(*monitor, kStranger, false);
    ASSERT_TRUE(test::WaitUntil([&] { return lesson->locks.size() >= 3; }, 5000));
    // Gives a late message 300 ms to turn up before the list is compared.
    EXPECT_FALSE(test::WaitUntil([&] { return lesson->locks.size() > 3; }, 300));
    EXPECT_EQ(lesson->locks,
              (QList<QPair<uint, bool>>{{kTeacher, true}, {kTeacher, true}, {kStranger, false}}));
    EXPECT_FALSE(IsInstalledKeyboardFilterHook());
    EXPECT_EQ(Filters(), 0);

    // LockKeyboard() returns whether it changed anything: false with no hook to remove, true on
    // installing one, false when one is already there.
    EXPECT_FALSE(presenter_->LockKeyboard(false)) << "nothing to remove";
    EXPECT_TRUE(presenter_->LockKeyboard(true));
    EXPECT_FALSE(presenter_->LockKeyboard(true)) << "already locked";
    EXPECT_EQ(Filters(), 1);
}

TEST_F(ClassroomServicesTest, DeviceQuestionsAreAnsweredForTechnicalSupportAboutThisComputerOnly)
{
    auto* lesson = StartLesson<LockingPresenter>(kStudent, kRoleStudent);
    model_->AddUser(kOtherStudent, "student2", kRoleStudent);
    model_->AddUser(kSupport, "support", kRoleTechnicalSupport);
    WaitOnline(kStudent);
    auto monitor = Peer(kStranger, true);
    auto support = Peer(kSupport, true);
    auto classmate = Peer(kOtherStudent, true);
    WaitOnline(kOtherStudent);
    WaitOnline(kSupport);
    const QJsonObject about_us{{"userid", "200"}};
    const QJsonObject about_other{{"userid", "999"}};

    // Support asks both questions at once; the system question opens the
    // modal device test here, and the device question is answered while it
    // runs.
    bool answered_while_testing = false;
    // Set before the questions go out, since it runs inside the modal window's turn. WaitUntil()
    // there succeeds only if messages are still handled while that window is open.
    view_->while_device_test = [&] {
        answered_while_testing =
            test::WaitUntil([&] { return Codes(*support, kStudent).contains("103"); }, 5000);
    };
    // Six questions that must stay unanswered come before the two proper ones, so that a wrong
    // answer would raise the counts checked near the end.
    Say(*support, kSupport, CODE_GET_SYSTEM_INFO, about_other);
    Say(*support, kSupport, CODE_GET_SYSTEM_INFO, std::string("no json {"));
    Say(*classmate, kOtherStudent, CODE_GET_SYSTEM_INFO, about_us);
    Say(*monitor, kStranger, CODE_GET_SYSTEM_INFO, about_us);
    Say(*classmate, kOtherStudent, CODE_GET_DEVICE_INFO, about_us);
    Say(*monitor, kStranger, CODE_GET_DEVICE_INFO, about_us);
    Say(*support, kSupport, CODE_GET_SYSTEM_INFO, about_us);
    Say(*support, kSupport, CODE_GET_DEVICE_INFO, about_us);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*support, kStudent).contains("102"); }, 5000));
    const QJsonObject system = SentPayload(LastOf(*support, kStudent, "102"));
    // QJsonObject keeps its keys sorted, so the expected list is alphabetical. It is compared
    // whole: a field added to the record has to be added here.
    EXPECT_EQ(system.keys(),
              (QStringList{"client_version", "cpu", "ipaddr", "mainboard", "mem", "netsrv", "os", "userid"}));
    EXPECT_EQ(system.value("userid").toString(), "200");
    ExpectThisMachine(system);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->device_tests.size() == 1; }, 5000));
    EXPECT_EQ(view_->device_tests, QList<bool>{true}) << "the answer opens the modal device test here";
    EXPECT_TRUE(answered_while_testing) << "the device question waited for the device test to end";

    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*support, kStudent).contains("103"); }, 5000));
    const QJsonObject devices = SentPayload(LastOf(*support, kStudent, "103"));
    EXPECT_EQ(devices.value("userid").toString(), "200");
    // An empty devlist is still an array and curdevid need only be present, so this holds on a
    // machine with no devices.
    for (const char* kind : {"playout", "microphone", "camera"}) {
        EXPECT_TRUE(devices.value(kind).toObject().value("devlist").isArray()) << kind;
        EXPECT_TRUE(devices.value(kind).toObject().contains("curdevid")) << kind;
    }

    // A device choice acts only from technical support and only when it
    // names us: the class monitor's and the course adviser's change nothing.
    model_->AddUser(kAdviser, "adviser", kRoleCourseAdviser);
    auto adviser = Peer(kAdviser, true);
    WaitOnline(kAdviser);
    const QJsonObject choice{{"userid", "200"}, {"camera", QJsonObject{{"curdevid", "cam-x"}}}};
    QJsonObject for_other = choice;
    for_other["userid"] = "999";
    // Four choices to be ignored, then the one that counts. The one for "999" comes from support
    // itself and must be stopped before OnDeviceInfo(), or device_choices would hold two.
    Say(*classmate, kOtherStudent, CODE_DEVICE_INFO, choice);
    Say(*monitor, kStranger, CODE_DEVICE_INFO, choice);
    Say(*adviser, kAdviser, CODE_DEVICE_INFO, choice);
    Say(*support, kSupport, CODE_DEVICE_INFO, for_other);
    Say(*support, kSupport, CODE_DEVICE_INFO, choice);
    ASSERT_TRUE(test::WaitUntil([&] { return lesson->device_choices.size() >= 1; }, 5000));
    EXPECT_FALSE(test::WaitUntil([&] { return lesson->device_choices.size() > 1; }, 300));
    EXPECT_EQ(Parsed(lesson->device_choices[0]).value("userid").toString(), "200");
    // One answer each: the class monitor's and the classmate's questions
    // went unanswered.
    EXPECT_EQ(Codes(*support, kStudent).count("102"), 1);
    EXPECT_EQ(Codes(*support, kStudent).count("103"), 1);
    EXPECT_EQ(view_->device_tests.size(), 1);

    // Created only now, so errors logged earlier in the test are not counted. The call below skips
    // the message route and hands the bad text straight to the handler.
    ErrorLines errors;
    presenter_->OnDeviceInfo("no json {");
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(errors.Lines()[0].find("ClassroomPresenter::OnDeviceInfo()"), std::string::npos);
}

TEST_F(ClassroomServicesTest, TheOpenedDeviceTestReportsItsListsAndFollowsADeviceChoice)
{
    // Declared before the window that uses these devices, and filled before ConnectToolBar() has
    // their lists reported.
    test::RecordingEngine devices;
    devices.speakers = {{L"spk-1", L"Speakers"}, {L"spk-2", L"Headphones"}};
    devices.microphones = {{L"mic-1", L"Built-in microphone"}};
    devices.cameras = {{L"cam-1", L"USB camera"}, {L"cam-2", L"Document camera"}};
    auto* lesson = StartLesson<LockingPresenter>(kStudent, kRoleStudent);
    // Becomes null if something else deletes the window first, which makes the delete at the end
    // harmless.
    QPointer<DeviceTestWidgetEx> wizard = new TeacherDeviceTestWidget;
    view_->device_test = wizard;

    // The lists are there when the call returns, with no wait, in the order playout, microphone,
    // camera.
    presenter_->ConnectToolBar();
    ASSERT_EQ(lesson->lists.size(), 3);
    EXPECT_TRUE(lesson->lists[0].startsWith("playout ") && lesson->lists[0].contains("spk-2"));
    EXPECT_TRUE(lesson->lists[1].startsWith("micphone ") && lesson->lists[1].contains("mic-1"));
    EXPECT_TRUE(lesson->lists[2].startsWith("camera ") && lesson->lists[2].contains("cam-2"));

    // A choice the window shows is selected there too; a kind the choice
    // leaves out keeps its device. One made for another member (or naming
    // nobody) changes nothing here.
    auto choice = [](const QJsonValue& userid) {
        // The microphone is left out on purpose; the last check relies on it.
        QJsonObject made{{"playout", QJsonObject{{"curdevid", "spk-2"}}},
                         {"camera", QJsonObject{{"curdevid", "cam-2"}}}};
        // Undefined means no userid key at all, a different case from the empty string.
        if (!userid.isUndefined())
            made.insert("userid", userid);
        return QString::fromUtf8(QJsonDocument(made).toJson());
    };
    // Marks the end of the calls made while the window was set up, so that Since() returns just
    // those the choices cause.
    const size_t before = devices.calls.size();
    // Another member's id as text and as a number, then an empty one; the call after the loop
    // leaves the key out.
    for (const QJsonValue& other : {QJsonValue("999"), QJsonValue(999), QJsonValue("")})
        presenter_->OnDeviceInfo(choice(other));
    presenter_->OnDeviceInfo(choice(QJsonValue::Undefined));
    EXPECT_EQ(devices.Since(before), std::vector<std::string>{});
    presenter_->OnDeviceInfo(choice("200"));
    const std::vector<std::string> calls = devices.Since(before);
    // Looks for the two calls among the others, as applying a choice may call the engine for more
    // than these.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPlayoutDevice(spk-2)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetCameraDevice(cam-2)"), calls.end());
    // rfind() with position 0 matches at the start only, so a call counts whatever device it
    // names.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("SetAudioDevice", 0) == 0; }),
              0);
    // The view lets go of the window before it is deleted, and the window goes while the engine
    // declared above still exists.
    view_->device_test = nullptr;
    delete wizard.data();
}

}  // namespace
}  // namespace velqo::presenter_test
