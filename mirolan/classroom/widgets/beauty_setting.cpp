/*
 * Keeps a set of named float parameters in a libconfig file, with one table tying each key to its
 * struct field and default. Setters change only the pending copy and mark the key as changed; Save
 * reads the file again, lays the marked values over what it holds and writes it back. Loading adds
 * missing keys, writes the file as well, and drops pending values not yet saved. Both turn
 * libconfig's exceptions into a false result.
 */
#include "mirolan/classroom/widgets/beauty_setting.h"

#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libconfig.h++>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace velqo {

namespace {

// One row of the table below. A row's index is also its bit in changed_, so a new row needs a
// wider bitset too: 14 rows use bits 0 to 13.
struct BeautyKey {
    const char* name;
    float BeautyParams::*field;
    // Written as typed, so a new file reads "0.99" rather than the float's
    // longer double expansion.
    double fallback;
};

// In file order.
const BeautyKey kKeys[] = {
    {"color_level", &BeautyParams::color_level, 0},
    {"blur_level", &BeautyParams::blur_level, 0},
    {"cheek_thinning", &BeautyParams::cheek_thinning, 0},
    {"eye_enlarging", &BeautyParams::eye_enlarging, 0},
    {"face_shape_level", &BeautyParams::face_shape_level, 0.99},
    {"red_level", &BeautyParams::red_level, 0.6},
    {"blur_blend_ratio", &BeautyParams::blur_blend_ratio, 0},
    {"eye_bright", &BeautyParams::eye_bright, 0},
    {"tooth_whiten", &BeautyParams::tooth_whiten, 0},
    {"intensity_forehead", &BeautyParams::intensity_forehead, 0},
    {"intensity_chin", &BeautyParams::intensity_chin, 0},
    {"intensity_nose", &BeautyParams::intensity_nose, 0},
    {"intensity_mouth", &BeautyParams::intensity_mouth, 0},
    {"face_shape", &BeautyParams::face_shape, 3},
};

// libconfig takes the dot as a step into a subgroup, so this must name the same group that
// EnsureNamaGroup returns.
const char kGroupPath[] = "application.nama";

size_t KeyIndex(float BeautyParams::*field)
{
    // The search stops at the last row without comparing it, so a field absent from the table
    // would yield 13 instead of running past the end.
    size_t i = 0;
    while (i + 1 < std::size(kKeys) && kKeys[i].field != field)
        ++i;
    return i;
}

// The member name of group, added as a group when missing; null when a
// member of that name is something else.
libconfig::Setting* ChildGroup(libconfig::Setting& group, const char* name)
{
    if (!group.exists(name))
        return &group.add(name, libconfig::Setting::TypeGroup);
    libconfig::Setting& child = group[name];
    return child.isGroup() ? &child : nullptr;
}

// Adds groups only to the Config in memory; the file gains them when the caller writes it. Null
// when either name is already taken by something other than a group.
libconfig::Setting* EnsureNamaGroup(libconfig::Config& config)
{
    libconfig::Setting* application = ChildGroup(config.getRoot(), "application");
    return application ? ChildGroup(*application, "nama") : nullptr;
}

// The double whose shortest text is the float's own shortest text: 0.7f is
// stored (and written) as 0.7, and reads back as 0.7f.
double AsStoredDouble(float value)
{
    char text[32];
    // to_chars adds no terminating zero, which strtod needs; a float's shortest text fits in 32
    // characters with room for it.
    const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
    *end.ptr = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

BeautySetting::BeautySetting() : BeautySetting(DefaultPath()) {}

BeautySetting::BeautySetting(const QString& path) : path_(path)
{
    // With the defaults in place, a Save before any load still has a value for a key the file
    // lacks.
    for (const BeautyKey& key : kKeys)
        current_.*key.field = float(key.fallback);
    pending_ = current_;
    CreateFileIfMissing();
}

void BeautySetting::SetPending(float BeautyParams::*field, float value)
{
    pending_.*field = value;
    // Marked even if the value is unchanged, so Save puts it over whatever the file holds by then.
    changed_.set(KeyIndex(field));
}

QString BeautySetting::DefaultPath()
{
    return UserDataFile(QLatin1String(kFileName));
}

void BeautySetting::CreateFileIfMissing()
{
    const QFileInfo info(path_);
    if (info.isFile())
        return;
    // Opening a file for writing does not create its folder, so that comes first.
    QDir().mkpath(info.absolutePath());
    // Never truncates: a file that appeared meanwhile stays as it is.
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

bool BeautySetting::ReadFile(libconfig::Config& config)
{
    return ReadConfigFile(config, QFile::encodeName(path_).toStdString());
}

bool BeautySetting::GetSettings(BeautyParams& out)
{
    if (!Load())
        return false;
    out = current_;
    return true;
}

bool BeautySetting::Load()
{
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return false;
        libconfig::Setting* nama = EnsureNamaGroup(config);
        if (!nama)
            return false;
        // Adding the missing keys first means the lookups in the next loop cannot throw for an
        // absent name.
        for (const BeautyKey& key : kKeys) {
            if (!nama->exists(key.name))
                nama->add(key.name, libconfig::Setting::TypeFloat) = key.fallback;
        }
        for (const BeautyKey& key : kKeys) {
            const libconfig::Setting& value = (*nama)[key.name];
            // libconfig types a number by how it is written: "red_level = 1" is an integer, so it
            // loads as the default 0.6, not as 1.
            current_.*key.field =
                value.getType() == libconfig::Setting::TypeFloat ? float(double(value)) : float(key.fallback);
        }
        pending_ = current_;
        changed_.reset();
        // If this write fails the result is false, though current_ and pending_ already hold the
        // loaded values.
        return WriteConfigFile(config, QFile::encodeName(path_).toStdString());
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

bool BeautySetting::SetFloat(libconfig::Config& config, const std::string& group, const std::string& key,
                             float value)
{
    // libconfig would write "nan" or "inf", which no later read can parse.
    if (!std::isfinite(value))
        return false;
    // lookup throws on a missing path, so its existence is tested first.
    if (!config.exists(group))
        return false;
    libconfig::Setting& parent = config.lookup(group);
    if (!parent.isGroup())
        return false;
    // A key of another type gives way to the float (it moves to the end).
    if (parent.exists(key) && parent[key.c_str()].getType() != libconfig::Setting::TypeFloat)
        parent.remove(key);
    if (!parent.exists(key))
        parent.add(key, libconfig::Setting::TypeFloat);
    // Assigning does not change a setting's type in libconfig, so the key has to be a float by
    // now.
    parent[key.c_str()] = AsStoredDouble(value);
    return true;
}

bool BeautySetting::Save()
{
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return false;
        libconfig::Setting* nama = EnsureNamaGroup(config);
        if (!nama)
            return false;
        // Keys not set since the last load keep what the file holds now, so
        // saving one value never overwrites the others with stale ones.
        BeautyParams saved = pending_;
        // After SetRedLevel(0.7f) alone, only bit 5 is set: red_level goes through SetFloat, and
        // the other keys are read back from the file. An unmarked key that is missing or not a
        // float is written from the pending copy instead.
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            const BeautyKey& key = kKeys[i];
            if (!changed_.test(i) && nama->exists(key.name) &&
                (*nama)[key.name].getType() == libconfig::Setting::TypeFloat) {
                saved.*key.field = float(double((*nama)[key.name]));
                continue;
            }
            // Leaving here skips the write and keeps the marks. A NaN stays pending, so Save goes
            // on failing until that value is set again or the file is reloaded.
            if (!SetFloat(config, kGroupPath, key.name, saved.*key.field))
                return false;
        }
        if (!WriteConfigFile(config, QFile::encodeName(path_).toStdString()))
            return false;
        // The copies and marks change only after a successful write, so a failed Save can be
        // repeated with the same changes.
        current_ = saved;
        pending_ = saved;
        changed_.reset();
        return true;
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

// Like the setters below, this checks no range and touches no file; a value that is not finite is
// refused only in Save.
void BeautySetting::SetColorLevel(float value)
{
    SetPending(&BeautyParams::color_level, value);
}

void BeautySetting::SetBlurLevel(float value)
{
    SetPending(&BeautyParams::blur_level, value);
}

void BeautySetting::SetCheekThinning(float value)
{
    SetPending(&BeautyParams::cheek_thinning, value);
}

void BeautySetting::SetEyeEnlarging(float value)
{
    SetPending(&BeautyParams::eye_enlarging, value);
}

void BeautySetting::SetFaceShapeLevel(float value)
{
    SetPending(&BeautyParams::face_shape_level, value);
}

void BeautySetting::SetRedLevel(float value)
{
    SetPending(&BeautyParams::red_level, value);
}

void BeautySetting::SetBlurBlendRatio(float value)
{
    SetPending(&BeautyParams::blur_blend_ratio, value);
}

void BeautySetting::SetEyeBright(float value)
{
    SetPending(&BeautyParams::eye_bright, value);
}

void BeautySetting::SetToothWhiten(float value)
{
    SetPending(&BeautyParams::tooth_whiten, value);
}

void BeautySetting::SetIntensityForehead(float value)
{
    SetPending(&BeautyParams::intensity_forehead, value);
}

void BeautySetting::SetIntensityChin(float value)
{
    SetPending(&BeautyParams::intensity_chin, value);
}

void BeautySetting::SetIntensityNose(float value)
{
    SetPending(&BeautyParams::intensity_nose, value);
}

void BeautySetting::SetIntensityMouth(float value)
{
    SetPending(&BeautyParams::intensity_mouth, value);
}

void BeautySetting::SetFaceShape(int value)
{
    // Kept as a float like the other keys; whole numbers up to 16777216 convert exactly.
    SetPending(&BeautyParams::face_shape, float(value));
}

}  // namespace velqo
