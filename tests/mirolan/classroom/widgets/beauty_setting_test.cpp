/*
 * Checks a store that keeps fourteen float settings in a libconfig file, in the group
 * application.nama. The tests put chosen bytes on disk or let the constructor create the file,
 * then load with GetSettings, change values with the setters and write them with Save. Results are
 * read back through a new BeautySetting, through libconfig directly or as raw bytes, so that
 * values held in memory cannot hide a fault in the file. Loading can write too: it adds missing
 * keys with their defaults. A load or save that fails must leave both the caller's values and the
 * file's bytes as they were.
 */
#include "mirolan/classroom/widgets/beauty_setting.h"

#include "tests/support/test_environment.h"
#include "tests/support/write_failures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libconfig.h++>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace velqo {
namespace {

// The order in which missing keys are appended to the file. The got and want arrays of the
// read-back test follow the same order, so a new key has to go into the same place in all three.
const std::vector<std::string> kKeyOrder = {
    "color_level",    "blur_level",       "cheek_thinning",  "eye_enlarging", "face_shape_level",
    "red_level",      "blur_blend_ratio", "eye_bright",      "tooth_whiten",  "intensity_forehead",
    "intensity_chin", "intensity_nose",   "intensity_mouth", "face_shape"};

// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The file is
// closed when the QFile goes out of scope, so the bytes are on disk on return.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The members of application.nama as "name:type" in file order.
std::vector<std::string> NamaMembers(const QString& path)
{
    libconfig::Config config;
    // libconfig throws if the file cannot be read or parsed, and lookup throws if the group is
    // absent; either one fails the calling test.
    config.readFile(QFile::encodeName(path).constData());
    const libconfig::Setting& nama = config.lookup("application.nama");
    std::vector<std::string> members;
    for (int i = 0; i < nama.getLength(); ++i) {
        // libconfig keeps integers and floats apart: a value written as 2 counts as "other", while
        // 2.0 counts as "float".
        const char* type = nama[i].getType() == libconfig::Setting::TypeFloat ? "float" : "other";
        members.push_back(std::string(nama[i].getName()) + ":" + type);
    }
    return members;
}

std::vector<std::string> AllFloats()
{
    std::vector<std::string> members;
    for (const std::string& key : kKeyOrder)
        members.push_back(key + ":float");
    return members;
}

// Covers all fourteen fields: three have defaults other than zero, the other eleven must be
// exactly zero.
void ExpectDefaults(const BeautyParams& p)
{
    EXPECT_FLOAT_EQ(p.face_shape_level, 0.99f);
    EXPECT_FLOAT_EQ(p.red_level, 0.6f);
    EXPECT_FLOAT_EQ(p.face_shape, 3.f);
    for (float zero :
         {p.color_level, p.blur_level, p.cheek_thinning, p.eye_enlarging, p.blur_blend_ratio, p.eye_bright,
          p.tooth_whiten, p.intensity_forehead, p.intensity_chin, p.intensity_nose, p.intensity_mouth})
        EXPECT_EQ(zero, 0.f);
}

TEST(BeautySetting, FirstUseCreatesTheFileAndFillsItWithTheDefaultsInOrder)
{
    // The folders a and b do not exist yet, so the constructor has to create them along with the
    // file.
    const QString folder = test::TestEnvironment::MakeFolder("beauty_first") + "/a/b";
    const QString path = folder + BeautySetting::kFileName;
    BeautySetting setting(path);
    ASSERT_TRUE(QFileInfo(path).isFile());
    // Construction leaves the file empty; the defaults are written by the GetSettings call below.
    EXPECT_EQ(QFileInfo(path).size(), 0);

    BeautyParams params;
    // A value that is not the default, so that ExpectDefaults proves the load has overwritten it
    // with 0.6.
    params.red_level = -1;
    ASSERT_TRUE(setting.GetSettings(params));
    ExpectDefaults(params);
    EXPECT_EQ(NamaMembers(path), AllFloats());
    // The defaults are written as typed, not as the float's expansion.
    EXPECT_TRUE(ReadBytes(path).contains("face_shape_level = 0.99;")) << ReadBytes(path).constData();
}

TEST(BeautySetting, TheDefaultFileLiesInTheUserDataFolder)
{
    // Clears away a file left by an earlier run, so that its presence below proves the constructor
    // made it.
    QFile::remove(BeautySetting::DefaultPath());
    BeautySetting setting;
    EXPECT_TRUE(setting.GetPath().endsWith("/nama_setting.cfg"));
    EXPECT_TRUE(QFileInfo(BeautySetting::DefaultPath()).isFile());
    BeautyParams params;
    ASSERT_TRUE(setting.GetSettings(params));
    ExpectDefaults(params);
}

TEST(BeautySetting, APartialFileKeepsItsValuesAndGainsTheMissingKeys)
{
    const QString path = test::TestEnvironment::MakeFolder("beauty_partial") + BeautySetting::kFileName;
    WriteBytes(
        path,
        "other = \"kept\";\n"
        "application : { device : { first = true; }; nama : { eye_bright = 0.5; red_level = 0.25; }; };\n");
    BeautySetting setting(path);
    BeautyParams params;
    // This one call returns the merged values and also writes the completed file back, which the
    // checks on the file below rely on.
    ASSERT_TRUE(setting.GetSettings(params));
    EXPECT_FLOAT_EQ(params.eye_bright, 0.5f);
    EXPECT_FLOAT_EQ(params.red_level, 0.25f);
    EXPECT_FLOAT_EQ(params.face_shape_level, 0.99f);
    EXPECT_FLOAT_EQ(params.face_shape, 3.f);

    // The stored keys stay first, the missing ones follow in table order.
    std::vector<std::string> expected = {"eye_bright:float", "red_level:float"};
    // The two stored keys are followed by the twelve others, beginning with color_level and
    // blur_level and ending with face_shape.
    for (const std::string& key : kKeyOrder) {
        if (key != "eye_bright" && key != "red_level")
            expected.push_back(key + ":float");
    }
    EXPECT_EQ(NamaMembers(path), expected);
    libconfig::Config config;
    config.readFile(QFile::encodeName(path).constData());
    // Settings outside application.nama, at the top level and in a sibling group, must survive the
    // rewrite.
    EXPECT_STREQ(config.lookup("other").c_str(), "kept");
    EXPECT_TRUE(bool(config.lookup("application.device.first")));
}

TEST(BeautySetting, AWrongTypedValueReadsAsItsDefaultUntilASaveReplacesIt)
{
    const QString path = test::TestEnvironment::MakeFolder("beauty_types") + BeautySetting::kFileName;
    WriteBytes(path,
               "application : { nama : { face_shape = 2; red_level = \"high\"; blur_level = true;\n"
               "  eye_bright = [ 0.5 ]; tooth_whiten = { x = 1.0; }; intensity_chin = 0.75; }; };\n");
    BeautySetting setting(path);
    BeautyParams params;
    ASSERT_TRUE(setting.GetSettings(params));
    // The file says 2, but as an integer, so the default 3 is returned instead of a converted 2.
    EXPECT_FLOAT_EQ(params.face_shape, 3.f);
    EXPECT_FLOAT_EQ(params.red_level, 0.6f);
    EXPECT_EQ(params.blur_level, 0.f);
    EXPECT_EQ(params.eye_bright, 0.f);
    EXPECT_EQ(params.tooth_whiten, 0.f);
    // The one value with the right type is kept although its neighbours are not usable.
    EXPECT_FLOAT_EQ(params.intensity_chin, 0.75f);
    // Loading leaves what was typed by hand alone.
    libconfig::Config config;
    config.readFile(QFile::encodeName(path).constData());
    EXPECT_EQ(int(config.lookup("application.nama.face_shape")), 2);
    EXPECT_STREQ(config.lookup("application.nama.red_level").c_str(), "high");

    // Just one value is set, yet the save must turn every wrongly typed member into a float:
    // face_shape gets 2 and red_level, which held "high", gets its default 0.6.
    setting.SetFaceShape(2);
    ASSERT_TRUE(setting.Save());
    std::vector<std::string> members = NamaMembers(path);
    // Sorted because order is not the point here: replacing a member of another type can move it
    // within the group.
    std::sort(members.begin(), members.end());
    std::vector<std::string> expected = AllFloats();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    ASSERT_TRUE(BeautySetting(path).GetSettings(params));
    EXPECT_FLOAT_EQ(params.face_shape, 2.f);
    EXPECT_FLOAT_EQ(params.red_level, 0.6f);
    EXPECT_FLOAT_EQ(params.intensity_chin, 0.75f);
}

// Files the store cannot use are never written, and out stays as it was.
TEST(BeautySetting, AFileItCannotUseIsLeftByteForByte)
{
    const char* const files[] = {
        "application : { nama : { red_level = 0.3; ",    // unparseable
        "application : { nama : { red_level = ; }; };",  // no value
        "application = 5;\n",                            // not a group
        "application : { nama = [ 1.0 ]; };\n",          // not a group
        "\xff\xfe garbage",
    };
    // Gives each case a folder of its own, beauty_bad0 to beauty_bad4, so that no case sees
    // another's file.
    int n = 0;
    for (const char* bytes : files) {
        const QString path =
            test::TestEnvironment::MakeFolder(QString("beauty_bad%1").arg(n++)) + BeautySetting::kFileName;
        WriteBytes(path, bytes);
        BeautySetting setting(path);
        BeautyParams params;
        // 42 is no default and is not in the files, so finding it afterwards shows that the failed
        // load did not touch the caller's struct.
        params.red_level = 42;
        EXPECT_FALSE(setting.GetSettings(params)) << bytes;
        EXPECT_EQ(params.red_level, 42.f);
        // A pending change must not make Save start afresh with a new file; it has to fail just as
        // the load did.
        setting.SetRedLevel(0.1f);
        EXPECT_FALSE(setting.Save()) << bytes;
        EXPECT_EQ(ReadBytes(path), QByteArray(bytes));
    }
}

TEST(BeautySetting, SavedValuesReadBackExactlyAndUnsavedOnesAreDiscardedByALoad)
{
    const QString path = test::TestEnvironment::MakeFolder("beauty_save") + BeautySetting::kFileName;
    BeautySetting setting(path);
    BeautyParams params;
    ASSERT_TRUE(setting.GetSettings(params));

    // The values all differ from each other and from their defaults, so a setter wired to the
    // wrong key shows up. Those above 1 also show that the store does not cap values at 1.
    setting.SetColorLevel(0.1f);
    setting.SetBlurLevel(0.2f);
    setting.SetCheekThinning(0.3f);
    setting.SetEyeEnlarging(0.4f);
    setting.SetFaceShapeLevel(0.5f);
    setting.SetRedLevel(0.7f);
    setting.SetBlurBlendRatio(0.8f);
    setting.SetEyeBright(0.9f);
    setting.SetToothWhiten(1.0f);
    setting.SetIntensityForehead(1.1f);
    setting.SetIntensityChin(1.2f);
    setting.SetIntensityNose(1.3f);
    setting.SetIntensityMouth(1.4f);
    setting.SetFaceShape(2);
    ASSERT_TRUE(setting.Save());
    EXPECT_EQ(NamaMembers(path), AllFloats());
    // 0.7f widened to double is about 0.699999988, so this text appears only if the value is
    // written in its short decimal form.
    EXPECT_TRUE(ReadBytes(path).contains("red_level = 0.7;")) << ReadBytes(path).constData();

    ASSERT_TRUE(BeautySetting(path).GetSettings(params));
    const float got[] = {params.color_level,        params.blur_level,       params.cheek_thinning,
                         params.eye_enlarging,      params.face_shape_level, params.red_level,
                         params.blur_blend_ratio,   params.eye_bright,       params.tooth_whiten,
                         params.intensity_forehead, params.intensity_chin,   params.intensity_nose,
                         params.intensity_mouth,    params.face_shape};
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 2.f};
    // EXPECT_EQ rather than EXPECT_FLOAT_EQ: the decimal text in the file must give back the very
    // same float.
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(got[i], want[i]) << kKeyOrder[i];

    // A change not saved is dropped by the next read.
    setting.SetRedLevel(0.05f);
    ASSERT_TRUE(setting.GetSettings(params));
    EXPECT_EQ(params.red_level, 0.7f);
    // The load dropped the pending 0.05, so this save must not bring it back.
    ASSERT_TRUE(setting.Save());
    ASSERT_TRUE(BeautySetting(path).GetSettings(params));
    EXPECT_EQ(params.red_level, 0.7f);
}

// Saving one value must not put stale or zero values over the others: a
// store that never loaded, or loaded before another one saved.
TEST(BeautySetting, SavingOneValueKeepsWhatTheFileHoldsForTheOthers)
{
    const QString path = test::TestEnvironment::MakeFolder("beauty_one") + BeautySetting::kFileName;
    WriteBytes(path, "application : { nama : { eye_bright = 0.5; face_shape = 1.0; }; };\n");
    BeautySetting fresh(path);
    // No load comes before this, so Save itself has to take the other values from the file:
    // eye_bright stays 0.5 and face_shape stays 1 rather than becoming 0 or a default.
    fresh.SetRedLevel(0.3f);
    ASSERT_TRUE(fresh.Save());
    BeautyParams params;
    ASSERT_TRUE(BeautySetting(path).GetSettings(params));
    EXPECT_EQ(params.red_level, 0.3f);
    EXPECT_EQ(params.eye_bright, 0.5f);
    EXPECT_EQ(params.face_shape, 1.f);
    EXPECT_FLOAT_EQ(params.face_shape_level, 0.99f);  // missing before: the default
    EXPECT_EQ(NamaMembers(path).size(), kKeyOrder.size());

    BeautySetting first(path);
    BeautySetting second(path);
    ASSERT_TRUE(first.GetSettings(params));
    // From here the second store has seen eye_bright as 0.5. The first then saves 0.25, and the
    // second's save may change only tooth_whiten; writing back all it had loaded would return
    // eye_bright to 0.5.
    ASSERT_TRUE(second.GetSettings(params));
    first.SetEyeBright(0.25f);
    ASSERT_TRUE(first.Save());
    second.SetToothWhiten(0.75f);
    ASSERT_TRUE(second.Save());
    ASSERT_TRUE(BeautySetting(path).GetSettings(params));
    EXPECT_EQ(params.eye_bright, 0.25f);
    EXPECT_EQ(params.tooth_whiten, 0.75f);
    EXPECT_EQ(params.red_level, 0.3f);
}

TEST(BeautySetting, AValueThatIsNotANumberIsNeverWritten)
{
    const QString path = test::TestEnvironment::MakeFolder("beauty_nan") + BeautySetting::kFileName;
    BeautySetting setting(path);
    BeautyParams params;
    ASSERT_TRUE(setting.GetSettings(params));
    // Taken after the load, once the defaults are in the file, so that any later difference comes
    // from Save.
    const QByteArray before = ReadBytes(path);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        setting.SetBlurLevel(bad);
        EXPECT_FALSE(setting.Save());
        EXPECT_EQ(ReadBytes(path), before);
    }
    // The refused value does not block the store: setting a finite one replaces it, and the next
    // save succeeds.
    setting.SetBlurLevel(0.5f);
    EXPECT_TRUE(setting.Save());
    ASSERT_TRUE(setting.GetSettings(params));
    EXPECT_EQ(params.blur_level, 0.5f);
}

TEST(BeautySetting, AFileThatCannotBeWrittenFailsAndKeepsItsBytes)
{
    const QString folder = test::TestEnvironment::MakeFolder("beauty_readonly");
    const QString path = folder + BeautySetting::kFileName;
    // Thirteen keys are missing, so loading this file involves writing it, which is why
    // GetSettings is expected to fail as well as Save.
    const QByteArray partial = "application : { nama : { red_level = 0.25; }; };\n";
    WriteBytes(path, partial);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The folder loses its write permission too, so the file can be neither written in place nor
    // replaced by a new one under the same name.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Both start as true so that the EXPECT_FALSE checks pass only if the calls really returned
    // false.
    bool loaded = true;
    bool saved = true;
    BeautyParams params;
    params.red_level = 42;
    // A privileged user such as root ignores permission bits, so the body runs with that override
    // given up. A false result means this was not possible, and the test is skipped.
    const bool ran = test::RunWithoutPermissionOverride([&] {
        BeautySetting setting(path);
        loaded = setting.GetSettings(params);
        setting.SetRedLevel(0.5f);
        saved = setting.Save();
    });
    // Restored before the skip, because GTEST_SKIP returns from the test and would leave the
    // folder locked against cleaning up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ran)
        GTEST_SKIP() << "cannot give up the permission override here";
    EXPECT_FALSE(loaded);
    EXPECT_EQ(params.red_level, 42.f);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), partial);
}

}  // namespace
}  // namespace velqo
