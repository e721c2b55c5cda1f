#pragma once

#include <QString>

#include <string>

namespace libconfig {
class Config;
class Setting;
}  // namespace libconfig

namespace velqo {

// The accessor of the per-user "setting.cfg": whether the device test is
// still due, the last test result and the chosen camera, microphone and
// speaker. Built on the stack for one or two calls; every operation is a
// whole read-modify-write of the file under one process-wide lock, and every
// write replaces the file atomically, so a reader on another thread sees the
// old file or the new one.
//
// A file that cannot be read or parsed is never rewritten. A key holding
// another type than the one it should is read as absent (empty text, or
// "not due") and left alone; a setter replaces it with the new value.
class DeviceConfig {
public:
    static constexpr const char* kFileName = "/setting.cfg";

    // The file in the per-user application data folder. Creates the folder
    // and an empty file when they do not exist.
    DeviceConfig();
    // The file at path, for tools and tests; created the same way.
    explicit DeviceConfig(const QString& path);
    ~DeviceConfig();

    static QString DefaultPath();

    // Empty when the file cannot be read.
    std::string GetInputName();
    std::string GetCaptureName();
    std::string GetPlayoutName();
    std::string GetDeviceTest();

    // The device test is still due; adds the flag as true when missing.
    // False when the file cannot be read.
    bool IsFirst();
    bool SetFirst(bool first);

    void SetInputName(const std::string& value);
    void SetCaptureName(const std::string& value);
    void SetPlayoutName(const std::string& value);
    void SetDeviceTest(const std::string& value);

    // Writes one text key of the device group; false when the file cannot
    // be read or written.
    bool SetValue(const std::string& key, const std::string& value);

    bool ReadFile(libconfig::Config& config);
    // Fills the cached values, adding the missing text keys. True when the
    // file was read, even if adding the keys could not be written back.
    bool Load();

    const std::string& GetPath() const { return path_; }

private:
    void CreateFileIfMissing();
    libconfig::Setting* EnsureDeviceGroup(libconfig::Config& config);
    bool WriteFile(libconfig::Config& config);

    bool first_ = false;
    std::string input_name_;
    std::string capture_name_;
    std::string playout_name_;
    std::string device_test_;
    // 8-bit, as the file system takes it.
    std::string path_;
};

}  // namespace velqo
