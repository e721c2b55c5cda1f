#pragma once

#include "mirolan/classroom/lesson/teacher_classroom_presenter.h"
#include "mirolan/classroom/widgets/video_user_widget.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace velqo {

class NotifyDeviceMessenger;
class RemoteDeviceMainWidget;

// The lesson of the staff roles (class monitor, course adviser, head
// teacher, technical support): every participant gets a support tile with a
// settings button, which opens the remote device window for that
// participant and asks its machine for its system and device information.
// A teacher who is online keeps the speaker role.
class TechnicalSupportClassroomPresenter : public TeacherClassroomPresenter {
    Q_OBJECT
public:
    // A new technical-support window and model.
    TechnicalSupportClassroomPresenter();
    // The given window and model, taken over.
    TechnicalSupportClassroomPresenter(QWidget* view, ClassroomModel* model);
    ~TechnicalSupportClassroomPresenter() override;

    void SetSpeaker(bool self) override;
    void OnSystemInfo(QString json) override;
    void OnDeviceInfo(QString json) override;
    void InitClassroomView() override;
    QString GetRoleName(int role) override;
    bool HasNoSpeakerRequest() override;
    uint CheckSpeakerStates() override;
    void AddUserTile(uint uid) override;
    // The speaker's tools, but the chat stays: staff write in it whether
    // they hold the floor or not.
    void EnableClassroomTools(bool on) override;

    // The support tiles, in roster order.
    QList<QPointer<TAUserWidget>> GetSupportTiles() const { return tiles_; }
    // None until the first settings request.
    RemoteDeviceMainWidget* GetRemoteDeviceWindow() const { return remote_device_window_; }

public slots:
    // From a support tile's settings button.
    void OnOpenUserSetting(bool open, uint uid);

private:
    void Start();
    // The member column shows what each member sends: the call's reports
    // for the others, the own clicks for this user.
    void FollowMembersMedia();
    TAUserWidget* MemberStrip(uint uid) const;
    void ShowMemberCamera(uint uid, bool on);
    void ShowMemberMicrophone(uint uid, bool on);
    bool IsTechnicalSupport() const;
    // An answer of the member the remote device window shows, of a size
    // and form worth reading.
    bool IsAnswerForWindow(const QString& json) const;

    RemoteDeviceMainWidget* remote_device_window_ = nullptr;
    std::unique_ptr<NotifyDeviceMessenger> messenger_;
    QList<QPointer<TAUserWidget>> tiles_;
};

}  // namespace velqo
