/*
 * Checks what DeviceConfig returns and which exact bytes it leaves in its settings file, then how
 * DeviceTestWidgetEx keeps test verdicts in that same file. A table pairs a starting file with one
 * operation, the expected answer and the expected content; every row works on a path of its own.
 * Further tests cover folder creation, the default path, the first-run flag, setters, a read-only
 * file and reading during rewrites. The verdict tests share the file at
 * DeviceConfig::DefaultPath(), so each one stores what it needs before it reads.
 */
#include "mirolan/devicetest/device_config.h"

#include "mirolan/devicetest/device_test_widget_ex.h"
#include "tests/support/test_environment.h"
#include "tests/support/write_failures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace velqo {
namespace {

// clang-format off
const char kFull[] =
    "application : \n"
    "{\n"
    "  device : \n"
    "  {\n"
    "    input_name = \"mic-1\";\n"
    "    capture_name = \"cam-1\";\n"
    "    playout_name = \"spk-1\";\n"
    "    device_test = \"\";\n"
    "    first = false;\n"
    "  };\n"
    "};\n";
// Holds a single key, so the rows that use it show which missing keys an operation adds and that
// they go after the one already there.
const char kPartial[] =
    "application : \n"
    "{\n"
    "  device : \n"
    "  {\n"
    "    capture_name = \"cam-1\";\n"
    "  };\n"
    "};\n";
// Ends inside the device group, so it cannot be parsed. Even the readable "cam-1" is not returned,
// setters report false, and the bytes must survive every operation.
const char kBroken[] = "application : \n{\n  device : \n  {\n    capture_name = \"cam-1\"\n";
// All five keys are present, but capture_name is a number and first is a string. Nothing is
// missing, so reads add nothing; a setter replaces the mistyped value.
const char kWrongTypes[] =
    "application : \n"
    "{\n"
    "  device : \n"
    "  {\n"
    "    capture_name = 5;\n"
    "    first = \"yes\";\n"
    "    input_name = \"\";\n"
    "    playout_name = \"\";\n"
    "    device_test = \"\";\n"
    "  };\n"
    "};\n";
// Valid syntax, but application is a number and cannot contain a device group. The expected
// results are those of the broken file.
const char kNotAGroup[] = "application = 3;\n";
// clang-format on

QString FreshPath(const QString& name)
{
    return test::TestEnvironment::MakeFolder(name) + "/setting.cfg";
}

// A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes are flushed when file is destroyed on return, so a DeviceConfig made afterwards
    // sees the whole content.
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Reduces a DeviceConfig call to text, with booleans as "true" or "false", so getters and setters
// fit one result column of the table.
struct Operation {
    const char* name;
    std::function<std::string(DeviceConfig&)> run;
};

// Reading one name also stores each of the four string keys that is missing, but never adds first.
const Operation kGetCapture{"GetCaptureName", [](DeviceConfig& c) { return c.GetCaptureName(); }};
const Operation kIsFirst{"IsFirst",
                         [](DeviceConfig& c) { return std::string(c.IsFirst() ? "true" : "false"); }};
// Uses false because a missing key reads as true; storing true could not be told from the default.
const Operation kSetFirst{"SetFirst(false)",
                          [](DeviceConfig& c) { return std::string(c.SetFirst(false) ? "true" : "false"); }};
// The quotes in the value test escaping: usb cam "2" has to appear in the file as usb cam \"2\".
const Operation kSetCapture{
    "SetValue(capture_name)", [](DeviceConfig& c) {
        return std::string(c.SetValue("capture_name", "usb cam \"2\"") ? "true" : "false");
    }};

struct SettingsCase {
    const char* state;
    std::optional<QByteArray> before;  // none: no file at all
    const Operation* operation;
    std::string result;
    std::optional<QByteArray> after;  // none: the file as it was
};

// clang-format off
const char kLoadedEmpty[] =
    "application : \n{\n  device : \n  {\n"
    "    input_name = \"\";\n    capture_name = \"\";\n    playout_name = \"\";\n    device_test = \"\";\n"
    "  };\n};\n";
const char kFirstOnly[] = "application : \n{\n  device : \n  {\n    first = true;\n  };\n};\n";
const char kFirstFalseOnly[] = "application : \n{\n  device : \n  {\n    first = false;\n  };\n};\n";
// Also the result for the partial file, whose only key is overwritten where it stands.
const char kCaptureOnly[] = "application : \n{\n  device : \n  {\n    capture_name = \"usb cam \\\"2\\\"\";\n  };\n};\n";
// Existing keys keep their place and the missing ones are appended, so capture_name comes before
// input_name here, unlike in kLoadedEmpty.
const char kPartialLoaded[] =
    "application : \n{\n  device : \n  {\n"
    "    capture_name = \"cam-1\";\n    input_name = \"\";\n    playout_name = \"\";\n    device_test = \"\";\n"
    "  };\n};\n";
const char kPartialFirst[] =
    "application : \n{\n  device : \n  {\n    capture_name = \"cam-1\";\n    first = true;\n  };\n};\n";
const char kPartialFirstFalse[] =
    "application : \n{\n  device : \n  {\n    capture_name = \"cam-1\";\n    first = false;\n  };\n};\n";
// A value of the right type is replaced in place: capture_name stays second.
const char kFullCaptureSet[] =
    "application : \n{\n  device : \n  {\n"
    "    input_name = \"mic-1\";\n    capture_name = \"usb cam \\\"2\\\"\";\n    playout_name = \"spk-1\";\n"
    "    device_test = \"\";\n    first = false;\n  };\n};\n";
// Changing a value's type moves its key to the end: first stood second as "yes" and is now last as
// false.
const char kWrongFirstSet[] =
    "application : \n{\n  device : \n  {\n"
    "    capture_name = 5;\n    input_name = \"\";\n    playout_name = \"\";\n    device_test = \"\";\n"
    "    first = false;\n  };\n};\n";
const char kWrongCaptureSet[] =
    "application : \n{\n  device : \n  {\n"
    "    first = \"yes\";\n    input_name = \"\";\n    playout_name = \"\";\n    device_test = \"\";\n"
    "    capture_name = \"usb cam \\\"2\\\"\";\n  };\n};\n";

// Seven file states times four operations, 28 rows. IsFirst gives "true" when the key is merely
// missing, but "false" when the file cannot be parsed, has no usable group or holds the wrong
// type, so a damaged file does not count as a first run.
const SettingsCase kSettingsCases[] = {
    {"absent", std::nullopt, &kGetCapture, "", QByteArray(kLoadedEmpty)},
    {"absent", std::nullopt, &kIsFirst, "true", QByteArray(kFirstOnly)},
    {"absent", std::nullopt, &kSetFirst, "true", QByteArray(kFirstFalseOnly)},
    {"absent", std::nullopt, &kSetCapture, "true", QByteArray(kCaptureOnly)},
    {"empty", QByteArray(""), &kGetCapture, "", QByteArray(kLoadedEmpty)},
    {"empty", QByteArray(""), &kIsFirst, "true", QByteArray(kFirstOnly)},
    {"empty", QByteArray(""), &kSetFirst, "true", QByteArray(kFirstFalseOnly)},
    {"empty", QByteArray(""), &kSetCapture, "true", QByteArray(kCaptureOnly)},
    {"partial", QByteArray(kPartial), &kGetCapture, "cam-1", QByteArray(kPartialLoaded)},
    {"partial", QByteArray(kPartial), &kIsFirst, "true", QByteArray(kPartialFirst)},
    {"partial", QByteArray(kPartial), &kSetFirst, "true", QByteArray(kPartialFirstFalse)},
    {"partial", QByteArray(kPartial), &kSetCapture, "true", QByteArray(kCaptureOnly)},
    {"full", QByteArray(kFull), &kGetCapture, "cam-1", std::nullopt},
    {"full", QByteArray(kFull), &kIsFirst, "false", std::nullopt},
    {"full", QByteArray(kFull), &kSetFirst, "true", std::nullopt},
    {"full", QByteArray(kFull), &kSetCapture, "true", QByteArray(kFullCaptureSet)},
    {"broken", QByteArray(kBroken), &kGetCapture, "", std::nullopt},
    {"broken", QByteArray(kBroken), &kIsFirst, "false", std::nullopt},
    {"broken", QByteArray(kBroken), &kSetFirst, "false", std::nullopt},
    {"broken", QByteArray(kBroken), &kSetCapture, "false", std::nullopt},
    {"wrong types", QByteArray(kWrongTypes), &kGetCapture, "", std::nullopt},
    {"wrong types", QByteArray(kWrongTypes), &kIsFirst, "false", std::nullopt},
    {"wrong types", QByteArray(kWrongTypes), &kSetFirst, "true", QByteArray(kWrongFirstSet)},
    {"wrong types", QByteArray(kWrongTypes), &kSetCapture, "true", QByteArray(kWrongCaptureSet)},
    {"not a group", QByteArray(kNotAGroup), &kGetCapture, "", std::nullopt},
    {"not a group", QByteArray(kNotAGroup), &kIsFirst, "false", std::nullopt},
    {"not a group", QByteArray(kNotAGroup), &kSetFirst, "false", std::nullopt},
    {"not a group", QByteArray(kNotAGroup), &kSetCapture, "false", std::nullopt},
};
// clang-format on

TEST(DeviceConfig, EachOperationOnEachKindOfFile)
{
    // Numbers the folders settings-0 to settings-27, so a row never meets a file that an earlier
    // row changed.
    int index = 0;
    for (const SettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(std::string(c.state) + " / " + c.operation->name);
        const QString path = FreshPath(QString("settings-%1").arg(index++));
        // Has to happen before the constructor, which creates an empty file when it finds none.
        if (c.before)
            WriteBytes(path, *c.before);
        DeviceConfig config(path);
        EXPECT_EQ(c.operation->run(config), c.result);
        // Without an after value the starting bytes must be unchanged: "full" with IsFirst expects
        // kFull again.
        const QByteArray expected = c.after ? *c.after : c.before.value_or(QByteArray());
        // Read while config is still alive, so a change must be on disk when the call returns, not
        // only at destruction.
        EXPECT_EQ(ReadBytes(path).toStdString(), expected.toStdString());
    }
}

TEST(DeviceConfig, MakesTheFolderAndAnEmptyFileAndNeverTruncatesOne)
{
    // Neither a nor b exists yet, so the constructor has to create two levels.
    const QString folder = test::TestEnvironment::MakeFolder("made") + "/a/b";
    const QString path = folder + "/setting.cfg";
    {
        DeviceConfig config(path);
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        // This read stores first = true, which gives the file content that the second construction
        // could destroy.
        EXPECT_TRUE(config.IsFirst());
    }
    DeviceConfig again(path);
    EXPECT_EQ(ReadBytes(path).toStdString(), kFirstOnly);
}

TEST(DeviceConfig, TheDefaultFileLivesInTheApplicationDataFolder)
{
    EXPECT_TRUE(DeviceConfig::DefaultPath().endsWith("/setting.cfg"));
    DeviceConfig config;
    EXPECT_EQ(QString::fromStdString(config.GetPath()), DeviceConfig::DefaultPath());
    // Construction creates the file, so this holds only after config exists.
    EXPECT_TRUE(QFileInfo(DeviceConfig::DefaultPath()).isFile());
}

TEST(DeviceConfig, TheFirstRunFlagFollowsItsKey)
{
    const QString path = FreshPath("first");
    // A new object for each call makes the answer come from the file and not from a value kept in
    // memory.
    EXPECT_TRUE(DeviceConfig(path).IsFirst());
    EXPECT_TRUE(DeviceConfig(path).SetFirst(false));
    EXPECT_FALSE(DeviceConfig(path).IsFirst());
    // Without the key the test is due again, and the key comes back.
    WriteBytes(path, "application : \n{\n  device : \n  {\n    input_name = \"m\";\n  };\n};\n");
    EXPECT_TRUE(DeviceConfig(path).IsFirst());
    EXPECT_EQ(ReadBytes(path).toStdString(),
              "application : \n{\n  device : \n  {\n    input_name = \"m\";\n    first = true;\n  };\n};\n");
}

TEST(DeviceConfig, SettersKeepEachOthersValuesAndDevicesAreUtf8)
{
    const QString path = FreshPath("setters");
    DeviceConfig config(path);
    config.SetInputName("麦克风 (USB)");
    config.SetCaptureName("cam-2");
    config.SetPlayoutName("扬声器");
    config.SetDeviceTest("{}");
    EXPECT_TRUE(config.SetFirst(false));
    // The first object is still open here, so its setters must have written each value through to
    // the file.
    DeviceConfig reader(path);
    EXPECT_EQ(reader.GetInputName(), "麦克风 (USB)");
    EXPECT_EQ(reader.GetCaptureName(), "cam-2");
    EXPECT_EQ(reader.GetPlayoutName(), "扬声器");
    EXPECT_EQ(reader.GetDeviceTest(), "{}");
    EXPECT_FALSE(reader.IsFirst());
}

TEST(DeviceConfig, AReadableButUnwritableFileStillGivesItsValues)
{
    const QString folder = test::TestEnvironment::MakeFolder("readonly");
    const QString path = folder + "/setting.cfg";
    WriteBytes(path, kPartial);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // With a writable folder, a read-only file could still be replaced by renaming a new one over
    // it; this closes that way too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    std::string capture;
    // These three start at the opposite of what is expected, so a call that leaves them untouched
    // fails the checks.
    bool first = false;
    bool set_ok = true;
    bool set_first_ok = true;
    // Root is not bound by file permissions, so the calls run without that privilege. Results are
    // only collected here and checked afterwards, once it is known that the function ran.
    const bool ran = test::RunWithoutPermissionOverride([&] {
        DeviceConfig config(path);
        capture = config.GetCaptureName();
        first = config.IsFirst();
        set_ok = config.SetValue("capture_name", "other");
        set_first_ok = config.SetFirst(false);
    });
    // Comes before the skip so that the folder is writable again on every path out of the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ran)
        GTEST_SKIP() << "cannot give up the permission override here";
    EXPECT_EQ(capture, "cam-1");
    // The missing key still means a first run, although the answer could not be stored.
    EXPECT_TRUE(first);
    EXPECT_FALSE(set_ok);
    EXPECT_FALSE(set_first_ok);
    EXPECT_EQ(ReadBytes(path).toStdString(), kPartial);
}

TEST(TestResultRecord, SavedVerdictsAreIndentedJsonInSortedOrder)
{
    QFile::remove(DeviceConfig::DefaultPath());
    EXPECT_TRUE(DeviceTestWidgetEx::SaveTestResult(true, false, true));
    // Keys are in alphabetical order, not in the order of the arguments, which are speaker,
    // microphone, camera.
    EXPECT_EQ(DeviceConfig().GetDeviceTest(),
              "{\n    \"camera\": true,\n    \"micro-phone\": false,\n    \"play-out\": true\n}\n");
    // Each variable starts at the opposite of the stored verdict, so all three must really be
    // written.
    bool playout = false;
    bool micphone = true;
    bool camera = false;
    EXPECT_TRUE(DeviceTestWidgetEx::LoadTestResult(&playout, &micphone, &camera));
    EXPECT_TRUE(playout);
    EXPECT_FALSE(micphone);
    EXPECT_TRUE(camera);
}

struct LoadCase {
    const char* stored;
    bool result;
    // play-out, micro-phone, camera after starting from (true, true, true)
    bool playout;
    bool micphone;
    bool camera;
};

// Text that is not a JSON object fails and changes nothing, while {} succeeds and changes nothing.
// A stored key that is not a boolean counts as false: {"camera": 1} turns camera from true to
// false and leaves the other two true.
TEST(TestResultRecord, LoadSetsOnlyWhatIsStored)
{
    // clang-format off
    const LoadCase cases[] = {
        {"", false, true, true, true},
        {"not json", false, true, true, true},
        {"[true, false]", false, true, true, true},
        {"{}", true, true, true, true},
        {"{\"camera\": 1}", true, true, true, false},
        {"{\"play-out\": false, \"camera\": \"yes\"}", true, false, true, false},
        {"{\"micro-phone\": false, \"other\": false}", true, true, false, true},
    };
    // clang-format on
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.stored);
        DeviceConfig().SetDeviceTest(c.stored);
        bool playout = true;
        bool micphone = true;
        bool camera = true;
        EXPECT_EQ(DeviceTestWidgetEx::LoadTestResult(&playout, &micphone, &camera), c.result);
        EXPECT_EQ(playout, c.playout);
        EXPECT_EQ(micphone, c.micphone);
        EXPECT_EQ(camera, c.camera);
    }
}

TEST(TestResultRecord, AWorkerThreadReadsEveryTimeWhileTheFileIsRewritten)
{
    // The reader needs a valid record from its first pass, because loading an empty one returns
    // false.
    DeviceTestWidgetEx::SaveTestResult(false, false, false);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        // Goes on until the writer has finished and at least 50 reads are done, so a quick writer
        // cannot end the test early.
        while (!stop || reads < 50) {
            bool playout = false;
            bool micphone = false;
            bool camera = false;
            if (!DeviceTestWidgetEx::LoadTestResult(&playout, &micphone, &camera))
                ++failures;
            // Every save stores three equal verdicts.
            else if (playout != micphone || micphone != camera)
                ++mixed;
            ++reads;
        }
    });
    // Verdicts alternate between three trues and three falses, so a read that mixed two saves
    // would show unequal values. SetCaptureName rewrites the same file in between and must keep
    // the record.
    for (int i = 0; i < 20; ++i) {
        const bool ok = i % 2 == 0;
        DeviceTestWidgetEx::SaveTestResult(ok, ok, ok);
        DeviceConfig().SetCaptureName("cam-" + std::to_string(i));
    }
    stop = true;
    // All checks wait for the join; destroying a thread that is still joinable would end the
    // program.
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_GE(reads, 50);
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "cam-19");
}

}  // namespace
}  // namespace velqo
