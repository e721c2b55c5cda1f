#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace velqo::test {

// A device engine with scripted devices that records every call, installed
// for as long as it lives.
class RecordingEngine : public DeviceTestEngine {
public:
    RecordingEngine() { SetDeviceTestEngine(this); }
    ~RecordingEngine() override { SetDeviceTestEngine(nullptr); }
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    DeviceNames speakers;
    DeviceNames microphones;
    DeviceNames cameras;
    int playout_volume = 0;
    int audio_volume = 0;
    std::vector<std::string> calls;

    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& c : calls)
            count += c == call;
        return count;
    }
    // The calls made since the first from calls were made.
    std::vector<std::string> Since(size_t from) const
    {
        return std::vector<std::string>(calls.begin() + std::min(from, calls.size()), calls.end());
    }

    bool GetPlayoutDeviceInfo(DeviceNames& devices) override
    {
        return List("GetPlayoutDeviceInfo", speakers, devices);
    }
    bool GetAudioDeviceInfo(DeviceNames& devices) override
    {
        return List("GetAudioDeviceInfo", microphones, devices);
    }
    bool GetCameraDeviceInfo(DeviceNames& devices) override
    {
        return List("GetCameraDeviceInfo", cameras, devices);
    }
    bool GetCameraDevice(std::wstring& id) override
    {
        calls.push_back("GetCameraDevice");
        id = cameras.empty() ? std::wstring() : cameras.begin()->first;
        return true;
    }
    bool SetPlayoutDevice(const std::wstring& id) override { return Record("SetPlayoutDevice", id); }
    bool SetAudioDevice(const std::wstring& id) override { return Record("SetAudioDevice", id); }
    bool SetCameraDevice(const std::wstring& id) override { return Record("SetCameraDevice", id); }
    bool GetPlayoutVolume(int* volume) override
    {
        calls.push_back("GetPlayoutVolume");
        *volume = playout_volume;
        return true;
    }
    bool GetAudioVolume(int* volume) override
    {
        calls.push_back("GetAudioVolume");
        *volume = audio_volume;
        return true;
    }
    bool SetPlayoutVolume(int volume) override { return Record("SetPlayoutVolume", std::to_wstring(volume)); }
    bool SetAudioVolume(int volume) override { return Record("SetAudioVolume", std::to_wstring(volume)); }
    bool EnableAudio(bool enable) override { return Record("EnableAudio", enable ? L"true" : L"false"); }
    bool PlayoutTest(const char* wav_file) override
    {
        calls.push_back(std::string("PlayoutTest(") + (wav_file ? wav_file : "null") + ")");
        return true;
    }
    bool AudioTest(bool start) override { return Record("AudioTest", start ? L"true" : L"false"); }
    bool CameraTest(quintptr view) override { return Record("CameraTest", view ? L"window" : L"0"); }
    bool NetworkTest(bool start) override { return Record("NetworkTest", start ? L"true" : L"false"); }

private:
    bool List(const char* call, const DeviceNames& from, DeviceNames& devices)
    {
        calls.push_back(call);
        devices = from;
        return true;
    }
    bool Record(const char* call, const std::wstring& argument)
    {
        calls.push_back(std::string(call) + "(" + QString::fromStdWString(argument).toStdString() + ")");
        return true;
    }
};

}  // namespace velqo::test
