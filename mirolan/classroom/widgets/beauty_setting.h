// The face-beautifying filter's parameters, kept in the per-user
// "nama_setting.cfg" (group "nama" inside the group "application").
// Nothing in the lesson feeds them to the audio/video engine yet; the store
// exists so the filter settings can be edited and kept.
#pragma once

#include <QString>

#include <bitset>
#include <string>

namespace libconfig {
class Config;
}  // namespace libconfig

namespace velqo {

struct BeautyParams {
    float color_level = 0;
    float blur_level = 0;
    float cheek_thinning = 0;
    float eye_enlarging = 0;
    float face_shape_level = 0;
    float red_level = 0;
    float blur_blend_ratio = 0;
    float eye_bright = 0;
    float tooth_whiten = 0;
    float intensity_forehead = 0;
    float intensity_chin = 0;
    float intensity_nose = 0;
    float intensity_mouth = 0;
    float face_shape = 0;
};

// Every call reads the file anew. A file that cannot be read or parsed is
// never written. A key holding something other than a float reads as its
// default and stays in the file as typed until a save replaces it.
class BeautySetting {
public:
    static constexpr const char* kFileName = "/nama_setting.cfg";

    // The file in the per-user application data folder; creates the folder
    // and an empty file when they do not exist. Loads nothing.
    BeautySetting();
    // The file at path, for tools and tests; created the same way.
    explicit BeautySetting(const QString& path);

    static QString DefaultPath();

    // Loads the file (adding the missing keys) and copies the values to out;
    // false leaves out untouched.
    bool GetSettings(BeautyParams& out);

    // Change the values the next Save writes.
    void SetColorLevel(float value);
    void SetBlurLevel(float value);
    void SetCheekThinning(float value);
    void SetEyeEnlarging(float value);
    void SetFaceShapeLevel(float value);
    void SetRedLevel(float value);
    void SetBlurBlendRatio(float value);
    void SetEyeBright(float value);
    void SetToothWhiten(float value);
    void SetIntensityForehead(float value);
    void SetIntensityChin(float value);
    void SetIntensityNose(float value);
    void SetIntensityMouth(float value);
    void SetFaceShape(int value);

    // Writes the values set since the last load; the other keys keep what
    // the file holds (a missing one is added with the loaded value, or the
    // default when nothing was loaded). False when the file cannot be read, parsed
    // or written, or a value is not a finite number (the file then stays as
    // it was).
    bool Save();

    const QString& GetPath() const { return path_; }

private:
    bool ReadFile(libconfig::Config& config);
    bool Load();
    // Stores value under group.key as a float, replacing a key of another
    // type; false when group is not a group or value is not finite.
    bool SetFloat(libconfig::Config& config, const std::string& group, const std::string& key, float value);
    void CreateFileIfMissing();
    void SetPending(float BeautyParams::*field, float value);

    // Both start at the defaults.
    BeautyParams current_;
    BeautyParams pending_;
    // The keys set since the last load, in file order.
    std::bitset<14> changed_;
    QString path_;
};

}  // namespace velqo
