#pragma once

#include "mirolan/classroom/lesson/classroom_presenter.h"

#include <QTime>

class QTimer;

namespace velqo {

// The teacher's lesson. Decides who speaks: normally the teacher, who then
// owns the board and the lesson clock and announces the start of the lesson
// once a student is present; otherwise a course adviser or head teacher who
// is online. Keeps the speaker tile, the student tile and the video
// rendering in step, and records the lesson audio locally while the teacher
// speaks to a student who is online. The technical-support presenter is
// built on it.
class TeacherClassroomPresenter : public ClassroomPresenter {
    Q_OBJECT
public:
    // A new teacher window and model.
    TeacherClassroomPresenter();
    // The given window and model, taken over; runs no view set-up of its own.
    TeacherClassroomPresenter(QWidget* view, ClassroomModel* model);
    ~TeacherClassroomPresenter() override;

    void ShowCourseFeedback() override;
    void LeaveAvCall() override;
    void LeaveClassroomChannels() override;
    void SetSpeaker(bool self) override;
    void OnMembersChanged() override;
    void OnRecordUserJoin() override;
    void OnLogout(int code) override;
    void OnFirstRemoteVideo(uint uid) override;
    void OnFristLocalVideoFrame(int width, int height, int elapsed) override;
    void OnAudioQuality(uint uid, int quality, ushort delay, ushort lost) override;
    void OnAudioVolumeIndication(uint uid, uint volume, int total_volume) override;
    void OnAVUserJoin(QString channel, uint id) override;
    void OnSpeakerChanged(uint speaker_id) override;
    void OnGetLockScreenMsg(uint sender_uid, bool lock) override;
    void OnCurrentSpeakerMsg(uint speaker_id) override;
    void OnAuthorizeBoardMsg(bool authorize) override;
    void OnRequestAsSpeaker(bool as_speaker) override;
    using ClassroomPresenter::OnRequestAsSpeaker;
    void InitClassroomView() override;
    QString GetRoleName(int role) override;

    virtual void RefreshSpeakerRoles();
    virtual void RefreshSpeakerTile();
    // True when the roster is not empty and no course adviser or head
    // teacher is online.
    virtual bool HasNoSpeakerRequest();
    // The first online course adviser or head teacher, 0 when none.
    virtual uint CheckSpeakerStates();
    virtual void AddUserTile(uint uid);

    // The own uid is the lesson's speaker.
    bool IsCurrentSpeaker() const;
    // Starts the local recording while the teacher speaks and a student is
    // online, stops it otherwise.
    void UpdateLocalRecording();
    // "hh_mm_ss.aac" in folder for a recording started at, or, when that file
    // exists already (a recording restarted within the same second),
    // "hh_mm_ss_2.aac" and so on: an earlier recording is never overwritten.
    static QString FreeRecordingPath(const QString& folder, const QTime& at);
    // The file of the running recording, empty when none runs.
    QString GetRecordingPath() const { return recording_path_; }
    // The recording could not be written (a full or read-only disk): it
    // stops, the user is told, and it starts again in a new file once its
    // folder takes files again (looked at every retry interval).
    void OnRecordingFailed(const QString& detail);
    bool IsRecordingHeldBack() const { return recording_held_; }
    static constexpr int kRecordingRetryMs = 10000;
    void SetRecordingRetryInterval(int milliseconds);
    bool IsAnnouncePending() const { return announce_pending_; }

protected:
    // Some roster entry with role is online.
    bool IsRoleOnline(int role) const;
    // The first online entry of role, 0 when none.
    uint FirstOnlineOfRole(int role) const;
    // Some roster entry other than this user is online.
    bool IsAnyoneElseOnline() const;

private:
    void SendLessonStart(uint speaker);
    void StopLocalRecording();
    void OnAvError(int err, QString msg);
    void RetryRecording();

    // The start-of-lesson announcements still wait for a present student.
    bool announce_pending_ = true;
    QString recording_path_;
    // The recording waits for its folder to take files again.
    bool recording_held_ = false;
    QTimer* recording_retry_ = nullptr;
};

}  // namespace velqo
