/*
 * Runs a call through the SDK engine kept by an AgoraEngineHolder: setup, joining and leaving,
 * video views, mutes and recording. Some requests go straight to the engine; others go through
 * WithParameters, which borrows a parameter object for a single task. Accepted mutes and recording
 * changes are noted in the holder's call record, which SetClientRole and IsAudioRecording read
 * back later. ReleaseManager gives up the device managers and the engine before destruction.
 */
#include "mediacall/agora_av_call_engine.h"

#include "mediacall/agora_aud_input_manager.h"
#include "mediacall/agora_camera_manager.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/agora_parameter_texts.h"
#include "mediacall/agora_playout_manager.h"
#include "mediacall/cag_engine_event_handler.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/rtc_interfaces.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace velqo {

namespace {

constexpr int kAudioScenario = 2;
constexpr int kJoinIndicationInterval = 2000;
constexpr int kIndicationSmooth = 3;
constexpr int kRecordingQuality = 2;

// The running program's folder, ending in "/".
std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    // readlink writes no terminating zero, so the text is built from the returned length. A
    // failure returns -1 and gives an empty text, which ends up as "./" below.
    const ssize_t size = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string text(path, size > 0 ? static_cast<size_t>(size) : 0);
    const size_t slash = text.find_last_of('/');
    // The slash is kept: "/opt/app/bin/prog" gives "/opt/app/bin/".
    return slash == std::string::npos ? std::string("./") : text.substr(0, slash + 1);
}

}  // namespace

AgoraAvCallEngine::AgoraAvCallEngine(AvCallEngineCallback* callback, bool enable_video)
    : AgoraAvCallEngine(callback, enable_video, &AgoraEngineHolder::Process())
{
}

AgoraAvCallEngine::AgoraAvCallEngine(AvCallEngineCallback* callback, bool enable_video,
                                     AgoraEngineHolder* holder)
    : callback_(callback), communication_(true), video_(enable_video), holder_(holder)
{
    rtcsdk::RtcEngine* engine = holder_->Get(kAppId);
    if (engine) {
        const int result = enable_video ? engine->EnableVideo() : engine->DisableVideo();
        // The record takes the video mode only when the SDK accepted it, so a refused call leaves
        // the earlier value.
        if (result == 0)
            holder_->Record()->video_enabled = enable_video ? 1 : 0;
    }
    CAGEngineEventHandler::Instance().SetCallback(callback);
    if (engine) {
        engine->SetChannelProfile(0);
        holder_->Record()->channel_profile = 0;
    }
    // The device managers are created even when there is no engine and are then attached to null,
    // so the accessors return objects either way.
    auto* microphone = new CAgoraAudInputManager;
    auto* camera = new CAgoraCameraManager;
    auto* speaker = new CAgoraPlayoutManager;
    microphone_ = microphone;
    camera_ = camera;
    speaker_ = speaker;
    microphone->Attach(engine);
    camera->Attach(engine);
    speaker->Attach(engine);
}

AgoraAvCallEngine::~AgoraAvCallEngine()
{
    // Whoever owns the callback may free it right after this engine.
    CAGEngineEventHandler::Instance().ReleaseCallback(callback_);
    // After ReleaseManager these pointers are null, and deleting them does nothing.
    delete microphone_;
    delete camera_;
    delete speaker_;
}

// The member has a base type. The cast is valid because the constructor stores exactly this class
// in it; the other two accessors rely on the same.
CAgoraCameraManager* AgoraAvCallEngine::Camera() const
{
    return static_cast<CAgoraCameraManager*>(camera_);
}

CAgoraAudInputManager* AgoraAvCallEngine::Microphone() const
{
    return static_cast<CAgoraAudInputManager*>(microphone_);
}

CAgoraPlayoutManager* AgoraAvCallEngine::Speaker() const
{
    return static_cast<CAgoraPlayoutManager*>(speaker_);
}

// Runs task on a parameter object from the holder and releases the object afterwards, so task must
// not keep the reference. It returns task's own code, 0 for success, or kRtcNotInitialized when
// there is no parameter object; callers that compare with 0 thus treat a missing object like a
// refused setting.
int AgoraAvCallEngine::WithParameters(const std::function<int(rtcsdk::RtcParameters&)>& task)
{
    holder_->Get(std::string());
    rtcsdk::RtcParameters* parameters = holder_->Parameters();
    if (!parameters)
        return rtcsdk::kRtcNotInitialized;
    const int result = task(*parameters);
    parameters->Release();
    return result;
}

// The order matters: the device managers release what they hold while the engine they were
// attached to still exists, then the engine goes, then the manager objects. Clearing the pointers
// keeps the destructor from deleting them twice and lets the null checks skip them on another
// call.
bool AgoraAvCallEngine::ReleaseManager()
{
    if (Camera())
        Camera()->Release();
    if (Microphone())
        Microphone()->Release();
    if (Speaker())
        Speaker()->Release();
    holder_->Get(std::string());
    holder_->ReleaseEngine();
    delete microphone_;
    delete camera_;
    delete speaker_;
    microphone_ = camera_ = speaker_ = nullptr;
    return true;
}

// An existing folder gets kLogFileName appended; an empty or missing one gives way to the
// program's folder with kFallbackLogFileName. No separator is added between folder and name here,
// so one of the two has to bring it. ProgramFolder's result ends in a slash already.
std::string AgoraAvCallEngine::LogFileFor(const std::wstring& folder)
{
    const QString folder_text = QString::fromStdWString(folder);
    std::string path = !folder_text.isEmpty() && QFileInfo::exists(folder_text)
                           ? folder_text.toStdString() + kLogFileName
                           : ProgramFolder() + kFallbackLogFileName;
    // "logs\call" becomes "logs/call".
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool AgoraAvCallEngine::SetLogPath(const std::wstring& folder)
{
    if (!holder_->Get(std::string()))
        return false;
    const std::string path = LogFileFor(folder);
    return WithParameters([&](rtcsdk::RtcParameters& parameters) {
               rtcsdk::RtcText* converted = nullptr;
               const bool ok = parameters.ConvertPath(path.c_str(), &converted) == 0 && converted;
               // The text is copied before the SDK object is released, because c_str() points into
               // that object. When the conversion fails, the path is used unconverted, so the log
               // file is still set.
               const std::string value = ok ? converted->c_str() : path;
               if (converted)
                   converted->Release();
               return parameters.SetString("rtc.log_file", value.c_str());
           }) == 0;
}

bool AgoraAvCallEngine::SetAudioProfile(int type)
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    return engine && engine->SetAudioProfile(type, kAudioScenario) == 0;
}

bool AgoraAvCallEngine::SetRelayCredentials(const std::string& username, const std::string& password)
{
    // Building the text through QJsonObject escapes quotes and backslashes in the name or
    // password, which would break a text joined by hand.
    const QJsonObject credentials{{QStringLiteral("username"), QString::fromStdString(username)},
                                  {QStringLiteral("password"), QString::fromStdString(password)}};
    const QByteArray text = QJsonDocument(credentials).toJson(QJsonDocument::Compact);
    // Capturing by reference is enough, since WithParameters runs the task before it returns.
    return WithParameters([&text](rtcsdk::RtcParameters& parameters) {
               return parameters.SetObject("rtc.ice.turn_credentials", text.constData());
           }) == 0;
}

bool AgoraAvCallEngine::JoinCall(const std::string& key, const std::string& channel, unsigned uid, bool)
{
    key_ = key;
    // Volume reports are requested before joining. The result is not checked, so a refusal does
    // not stop the join.
    WithParameters([](rtcsdk::RtcParameters& parameters) {
        return parameters.SetObject(
            "che.audio.volume_indication",
            agora_texts::VolumeIndication(kJoinIndicationInterval, kIndicationSmooth).c_str());
    });
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    if (!engine || engine->JoinChannel(key.c_str(), channel.c_str(), nullptr, uid) != 0)
        return false;
    // Reached only when the SDK took the join request; after a refusal the record still has the
    // earlier channel, though key_ is already the new one.
    holder_->Record()->channel = channel;
    return true;
}

bool AgoraAvCallEngine::LeaveCall()
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    return engine && engine->LeaveChannel() == 0;
}

// The communication profile has no roles of its own: a listener keeps
// receiving but sends neither audio nor video.
bool AgoraAvCallEngine::SetClientRole(bool broadcaster)
{
    // A broadcaster's microphone is as its user last switched it: becoming
    // one never opens a microphone switched off.
    const AgoraCallRecord* record = holder_->Record();
    // A listener is muted whatever the switch says; a broadcaster is muted only when
    // microphone_switched_off is set. SetLocalAudioMuted is used and not MuteLocalAudio, because
    // the latter would store the role's mute as the user's choice, and a listener made broadcaster
    // would then stay silent.
    SetLocalAudioMuted(!broadcaster || (record && record->microphone_switched_off));
    if (holder_->Engine())
        WithParameters([&](rtcsdk::RtcParameters& parameters) {
            return parameters.SetParameters(agora_texts::EnableLocalVideo(broadcaster).c_str());
        });
    return true;
}

bool AgoraAvCallEngine::ShowLocalVideo(bool show, WindowHandle view)
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    if (!engine)
        return false;
    rtcsdk::VideoCanvas canvas;
    // Hiding hands over a null view, so the canvas no longer refers to the window, and then stops
    // the preview. The return value reflects the preview call alone.
    canvas.view = show ? view : nullptr;
    canvas.render_mode = rtcsdk::kRenderHidden;
    canvas.uid = 0;
    engine->SetupLocalVideo(canvas);
    return (show ? engine->StartPreview() : engine->StopPreview()) == 0;
}

bool AgoraAvCallEngine::ShowRemoteVideo(unsigned uid, WindowHandle view)
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    rtcsdk::VideoCanvas canvas;
    canvas.view = view;
    canvas.render_mode = rtcsdk::kRenderHidden;
    canvas.uid = uid;
    return engine && engine->SetupRemoteVideo(canvas) == 0;
}

bool AgoraAvCallEngine::StopPreView()
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    return engine && engine->StopPreview() == 0;
}

bool AgoraAvCallEngine::MuteLocalVideo(bool mute)
{
    const bool ok = WithParameters([&](rtcsdk::RtcParameters& parameters) {
                        return parameters.SetParameters(agora_texts::MuteLocalVideo(mute).c_str());
                    }) == 0;
    if (ok)
        holder_->Record()->local_video_muted = mute ? 1 : 0;
    return ok;
}

// The user's own switch. The choice is stored even when the SDK refuses the mute, so that
// SetClientRole can honour it: someone who switches off as a listener and then becomes a
// broadcaster stays muted.
bool AgoraAvCallEngine::MuteLocalAudio(bool mute)
{
    const bool ok = SetLocalAudioMuted(mute);
    if (AgoraCallRecord* record = holder_->Record())
        record->microphone_switched_off = mute;
    return ok;
}

// The part shared by the user's switch and the role change. It records the mute the SDK accepted
// and leaves microphone_switched_off alone.
bool AgoraAvCallEngine::SetLocalAudioMuted(bool mute)
{
    const bool ok = WithParameters([&](rtcsdk::RtcParameters& parameters) {
                        return parameters.SetParameters(agora_texts::MuteLocalAudio(mute).c_str());
                    }) == 0;
    if (ok)
        holder_->Record()->local_audio_muted = mute ? 1 : 0;
    return ok;
}

bool AgoraAvCallEngine::MuteRemoteVideo(unsigned uid, bool mute)
{
    const bool ok =
        WithParameters([&](rtcsdk::RtcParameters& parameters) {
            return parameters.SetObject("rtc.video.mute_peer", agora_texts::MutePeer(uid, mute).c_str());
        }) == 0;
    // The record has one value for remote video, not one for each uid: muting 7 and then unmuting
    // 8 leaves it at 0 although 7 is still muted.
    if (ok)
        holder_->Record()->remote_video_muted = mute ? 1 : 0;
    return ok;
}

bool AgoraAvCallEngine::MuteRemoteAudio(unsigned uid, bool mute)
{
    const bool ok =
        WithParameters([&](rtcsdk::RtcParameters& parameters) {
            return parameters.SetObject("rtc.audio.mute_peer", agora_texts::MutePeer(uid, mute).c_str());
        }) == 0;
    if (ok)
        holder_->Record()->remote_audio_muted = mute ? 1 : 0;
    return ok;
}

// Unlike SetLogPath, this has no fallback: a path that cannot be converted yields
// kRtcInvalidArgument, no recording is requested and the flag keeps its value.
bool AgoraAvCallEngine::StartAudioRecording(const std::string& path)
{
    const bool ok = WithParameters([&](rtcsdk::RtcParameters& parameters) {
                        rtcsdk::RtcText* converted = nullptr;
                        if (parameters.ConvertPath(path.c_str(), &converted) != 0 || !converted)
                            return static_cast<int>(rtcsdk::kRtcInvalidArgument);
                        const std::string text =
                            agora_texts::StartRecording(converted->c_str(), kRecordingQuality);
                        // Released only after its characters were copied into text.
                        converted->Release();
                        return parameters.SetObject("che.audio.start_recording", text.c_str());
                    }) == 0;
    if (ok)
        holder_->Record()->recording = true;
    return ok;
}

bool AgoraAvCallEngine::StopAudioRecording()
{
    const bool ok = WithParameters([](rtcsdk::RtcParameters& parameters) {
                        return parameters.SetBool("che.audio.stop_recording", true);
                    }) == 0;
    // A refused stop leaves the flag set, so IsAudioRecording goes on reporting a recording.
    if (ok)
        holder_->Record()->recording = false;
    return ok;
}

// Answers from the call record and does not ask the SDK; without a record the answer is false.
bool AgoraAvCallEngine::IsAudioRecording()
{
    holder_->Get(std::string());
    return holder_->Record() && holder_->Record()->recording;
}

bool AgoraAvCallEngine::EnableAudio(bool enable)
{
    rtcsdk::RtcEngine* engine = holder_->Get(std::string());
    const int result = !engine  ? rtcsdk::kRtcNotInitialized
                       : enable ? engine->EnableAudio()
                                : engine->DisableAudio();
    holder_->Record()->audio_enabled = enable ? 1 : 0;
    return result == 0;
}

}  // namespace velqo
