#pragma once

#include "mirolan/classroom/lesson/classroom_presenter.h"

namespace velqo {

// A student's lesson: the board is only a view until the speaker allows
// drawing, the speaker's video fills the main tile and the own camera the
// small one, the call is joined only while somebody speaks, and the staff's
// screen lock and draw permission are followed.
class StudentClassroomPresenter : public ClassroomPresenter {
    Q_OBJECT
public:
    // A new student window and model.
    StudentClassroomPresenter();
    // The given window (a student window or a stand-in) and model, taken over.
    StudentClassroomPresenter(QWidget* view, ClassroomModel* model);

    // The label table of the student and the teacher.
    static QString RoleLabel(int role);

    void ShowCourseFeedback() override;
    void OnMembersChanged() override;
    void OnLogout(int code) override;
    void OnRequestSpeakerRetMsg(bool yes, QString msg) override;
    void OnSpeakerChanged(uint speaker_id) override;
    void OnCurrentSpeakerMsg(uint speaker_id) override;
    void OnGetLockScreenMsg(uint sender_uid, bool lock) override;
    void OnAuthorizeBoardMsg(bool authorize) override;
    void InitClassroomView() override;
    QString GetRoleName(int role) override;

    void RefreshSpeakerVideo();
    void ShowOwnVideo();

private:
    // A teacher, course adviser or head teacher is online.
    bool IsStaffOnline() const;
    // The speaker to follow: the one named, else the last one followed once
    // it is back online (named again here).
    uint FollowedSpeaker();

    // The speaker followed last, kept while it is away.
    uint followed_speaker_ = 0;
};

}  // namespace velqo
