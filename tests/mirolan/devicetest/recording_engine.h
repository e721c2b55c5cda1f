/*
 * Answers the device-test pages from public fields that a test fills in, and appends an entry to
 * calls for each engine method invoked, in order. The list and current-device queries go through
 * List and First, the setters and most test calls through Record, and the operations outside the
 * device test through Unused. Setters change no field: after SetPlayoutVolume(30) the next
 * GetPlayoutVolume still gives playout_volume. Nothing locks calls, so the engine and the test
 * have to stay on one thread.
 */
#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace velqo::test {

// A call engine with scripted devices that records every device call; the
// device-test pages use it for as long as it lives. The call operations the
// pages never use fail.
class RecordingEngine final : public AvCallEngine {
public:
    // The destructor resets the engine to null and not to an earlier one, so two of these objects
    // must not overlap in time.
    RecordingEngine() { SetDeviceTestEngine(this); }
    ~RecordingEngine() { SetDeviceTestEngine(nullptr); }
    // A copy's destructor would unregister the engine while the first object still lives, so
    // copying is ruled out.
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // To be filled before the page asks. The first entry of each list is also reported as the
    // current device.
    DeviceNames speakers;
    DeviceNames microphones;
    DeviceNames cameras;
    int playout_volume = 0;
    int audio_volume = 0;
    std::vector<std::string> calls;

    // Compares whole entries, argument included: Count("EnableAudio") does not find
    // "EnableAudio(true)".
    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
    // The calls made after the first from calls.
    std::vector<std::string> Since(size_t from) const
    {
        // Capping from at the size keeps the iterator inside the vector. With 5 calls, Since(3)
        // gives the last two and Since(9) gives none.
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
    bool GetCameraDevice(std::wstring& id) override { return First("GetCameraDevice", cameras, id); }
    bool GetAudioDevice(std::wstring& id) override { return First("GetAudioDevice", microphones, id); }
    bool GetPlayoutDevice(std::wstring& id) override { return First("GetPlayoutDevice", speakers, id); }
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
        // A null file is logged as PlayoutTest(null), because adding a null pointer to a
        // std::string is undefined.
        calls.push_back(std::string("PlayoutTest(") + (wav_file ? wav_file : "null") + ")");
        return true;
    }
    bool AudioTest(bool start) override { return Record("AudioTest", start ? L"true" : L"false"); }
    // A handle's value may differ from run to run, so the entry tells only whether there was one:
    // CameraTest(window) or CameraTest(0).
    bool CameraTest(WindowHandle view) override { return Record("CameraTest", view ? L"window" : L"0"); }
    bool NetworkTest(bool start) override { return Record("NetworkTest", start ? L"true" : L"false"); }

    // From here on each call logs its bare name, without arguments, and returns false. For queries
    // such as IsAudioRecording that also reads as a plain "no".
    bool ReleaseManager() override { return Unused("ReleaseManager"); }
    bool SetLogPath(const std::wstring&) override { return Unused("SetLogPath"); }
    bool SetAudioProfile(int) override { return Unused("SetAudioProfile"); }
    bool JoinCall(const std::string&, const std::string&, unsigned, bool) override
    {
        return Unused("JoinCall");
    }
    bool LeaveCall() override { return Unused("LeaveCall"); }
    bool SetClientRole(bool) override { return Unused("SetClientRole"); }
    bool ShowLocalVideo(bool, WindowHandle) override { return Unused("ShowLocalVideo"); }
    bool ShowRemoteVideo(unsigned, WindowHandle) override { return Unused("ShowRemoteVideo"); }
    bool StopPreView() override { return Unused("StopPreView"); }
    bool MuteLocalVideo(bool) override { return Unused("MuteLocalVideo"); }
    bool MuteLocalAudio(bool) override { return Unused("MuteLocalAudio"); }
    bool MuteRemoteVideo(unsigned, bool) override { return Unused("MuteRemoteVideo"); }
    bool MuteRemoteAudio(unsigned, bool) override { return Unused("MuteRemoteAudio"); }
    bool StartAudioRecording(const std::string&) override { return Unused("StartAudioRecording"); }
    bool StopAudioRecording() override { return Unused("StopAudioRecording"); }
    bool IsAudioRecording() override { return Unused("IsAudioRecording"); }
    bool SetPlayoutDeviceMute(bool) override { return Unused("SetPlayoutDeviceMute"); }
    bool GetPlayoutDeviceMute() override { return Unused("GetPlayoutDeviceMute"); }
    bool SetAudioDeviceMute(bool) override { return Unused("SetAudioDeviceMute"); }
    bool GetAudioDeviceMute() override { return Unused("GetAudioDeviceMute"); }

private:
    bool List(const char* call, const DeviceNames& from, DeviceNames& devices)
    {
        calls.push_back(call);
        devices = from;
        return true;
    }
    bool First(const char* call, const DeviceNames& from, std::wstring& id)
    {
        calls.push_back(call);
        // The id is the first half of the first entry. With an empty list the id becomes empty and
        // the call still reports success.
        id = from.empty() ? std::wstring() : from.begin()->first;
        return true;
    }
    bool Record(const char* call, const std::wstring& argument)
    {
        // Going through QString turns the wide text into UTF-8, so device names outside ASCII can
        // be compared. Volume 30 gives "SetPlayoutVolume(30)".
        calls.push_back(std::string(call) + "(" + QString::fromStdWString(argument).toStdString() + ")");
        return true;
    }
    bool Unused(const char* call)
    {
        calls.push_back(call);
        return false;
    }
};

}  // namespace velqo::test
