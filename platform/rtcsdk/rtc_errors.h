#pragma once

namespace velqo::rtcsdk {

// Results of the engine's calls: 0 success, negative failures.
enum RtcResult : int {
    kRtcOk = 0,
    kRtcFailed = -1,
    kRtcInvalidArgument = -2,
    kRtcNotReady = -3,      // the request needs a state the engine is not in
    kRtcNotSupported = -4,  // a file type or interface this engine does not have
    kRtcRefused = -5,       // already in a channel, already initialised
    kRtcNotInitialized = -7,
    kRtcInvalidAppId = -101,
};

// Codes of the error events (always positive). A refusal by the broker
// passes on its MQTT reason code (135: the channel key was not accepted);
// the engine's own codes start at 1100.
enum RtcEventError : int {
    kRtcErrorJoinTimeout = 1101,   // the channel did not answer in time
    kRtcErrorDeviceFailed = 1102,  // a device could not be opened or stopped working
    kRtcErrorRecordFailed = 1103,  // the recording file could not be written
    kRtcErrorBrokerFailed = 1104,  // no connection to the broker could be made
    kRtcErrorMediaFailed = 1105,   // no media socket: the call goes on without sound
    kRtcErrorBrokerTls = 1106,     // the broker's certificate or name was not accepted
};

// Warning events.
enum RtcEventWarning : int {
    kRtcWarningNoDevice = 1201,  // the request needs a device the machine does not have
    // A relay refused the call's credentials (wrong or expired) or gave no
    // address: paths that need it are missing.
    kRtcWarningRelayRefused = 1202,
};

// Device kinds and states of the device-state events.
enum RtcDeviceType : int {
    kAudioPlayoutDevice = 0,
    kAudioRecordingDevice = 1,
    kVideoCaptureDevice = 3,
};
enum RtcDeviceState : int {
    kDeviceActive = 1,
    kDeviceUnplugged = 8,
};

// Why a member left: it left, or its connection ended without a goodbye.
enum RtcOfflineReason : int {
    kUserOfflineQuit = 0,
    kUserOfflineDropped = 1,
};

// Network quality, from the broker's round trip: 0 unknown, 1 excellent to
// 5 very bad, 6 down.
enum RtcQuality : int {
    kQualityUnknown = 0,
    kQualityExcellent = 1,
    kQualityGood = 2,
    kQualityPoor = 3,
    kQualityBad = 4,
    kQualityVeryBad = 5,
    kQualityDown = 6,
};

}  // namespace velqo::rtcsdk
