// The shared state of one lesson: the entered classroom, the own role,
// the board sizes and scale factors, the lesson clock's counters, the time
// base of outgoing messages, the drawing settings and the roster. It lives
// on the user-interface thread and belongs to the lesson's presenter.
#pragma once

#include "libbedrock/api/classroom_records.h"
#include "libuiparts/model.h"
#include "mirolan/board/draw_pen_param.h"
#include "mirolan/classroom/wire/classroom_user_list.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velqo {

class ClassroomModel : public Model {
public:
    // Wall-clock milliseconds since 1970, local time (the stroke clock).
    using MsClock = std::function<int64_t()>;

    ClassroomModel();
    ~ClassroomModel() override;

    // Keeps a copy and lists its members on the roster: teacher, student,
    // course adviser, head teacher, parent, technical support, then the qc
    // and the ts staff lists (role 2); uid 0 and repeats are skipped.
    void SetClassroomInfo(const ClassRoomModuleInfo& info);
    const ClassRoomModuleInfo& GetClassroomInfo() const { return classroom_info_; }
    void AddUser(uint32_t uid, const std::string& name, int role);

    bool FindUser(uint32_t uid, ClassroomUser& out) const;
    // The roster role, kRoleUnknown (7) for a uid not on it.
    int GetUserRole(uint32_t uid) const;
    void SetUserOnline(uint32_t uid, bool online);
    bool IsOnline(uint32_t uid) const;
    int CountOnline() const;
    // Makes uid the one speaker (true) or marks it not the speaker (false).
    void SetSpeaker(uint32_t uid, bool speaker);
    uint32_t GetSpeakerUid() const;
    QString GetSpeakerName() const;
    void SetInAvChannel(uint32_t uid, bool in);
    bool IsInAvChannel(uint32_t uid) const;
    bool FindTeacher(ClassroomUser& out) const;
    bool CopyUserList(ClassroomUserList& out) const;
    // Called next to SetUserOnline on signalling joins and leaves; the
    // account text carries nothing the roster keeps.
    void SetUserStateByAccount(const std::string& account, bool flag);

    QString GetCourseUuid() const;

    // The time base of outgoing messages.
    int64_t GetElapsedMs() const;
    int64_t GetStartMs() const { return start_ms_; }
    void SetStartMs(int64_t ms) { start_ms_ = ms; }
    // Replaces the wall clock (tests); an empty clock restores it.
    void SetClock(MsClock clock);
    int64_t NowMs() const;

    bool IsStarted() const { return started_; }
    void SetStarted(bool on) { started_ = on; }
    bool IsFinished() const { return finished_; }
    void SetFinished(bool on) { finished_ = on; }
    bool IsDrawAuthorized() const { return draw_authorized_; }
    void SetDrawAuthorized(bool on) { draw_authorized_ = on; }
    // From the start until this side first changes a board: the members
    // who stayed may hand it the lesson's board (and the grant).
    bool IsAwaitingBoard() const { return awaiting_board_; }
    void SetAwaitingBoard(bool on) { awaiting_board_ = on; }
    // The member whose finish request this side agreed to, while its "24"
    // may still end the lesson here (0: none).
    uint32_t GetFinishAgreedUid() const { return finish_agreed_uid_; }
    void SetFinishAgreedUid(uint32_t uid) { finish_agreed_uid_ = uid; }
    // The member whose system and devices this side asked about (0: none):
    // its answers are the ones taken.
    uint32_t GetAskedUid() const { return asked_uid_; }
    void SetAskedUid(uint32_t uid) { asked_uid_ = uid; }
    bool IsAutoDelayAllowed() const { return auto_delay_allowed_; }
    void SetAutoDelayAllowed(bool on) { auto_delay_allowed_ = on; }

    int GetBoardWidth() const { return board_width_; }
    int GetBoardHeight() const { return board_height_; }
    void SetBoardWidth(int width) { board_width_ = width; }
    void SetBoardHeight(int height) { board_height_ = height; }
    void SetBoardSize(int width, int height);
    int GetPeerBoardWidth() const { return peer_board_width_; }
    int GetPeerBoardHeight() const { return peer_board_height_; }
    void SetPeerBoardWidth(int width) { peer_board_width_ = width; }
    void SetPeerBoardHeight(int height) { peer_board_height_ = height; }
    void SetPeerBoardSize(int width, int height);
    // Own board size divided by the peer's; 1 until a board message sets them.
    float GetScaleX() const { return scale_x_; }
    float GetScaleY() const { return scale_y_; }
    void SetScaleX(float scale) { scale_x_ = scale; }
    void SetScaleY(float scale) { scale_y_ = scale; }

    // Lesson length and seconds left; extensions add to both.
    int GetLessonSeconds() const { return lesson_seconds_; }
    void SetLessonSeconds(int seconds) { lesson_seconds_ = seconds; }
    int GetRemainingSeconds() const { return remaining_seconds_; }
    void SetRemainingSeconds(int seconds) { remaining_seconds_ = seconds; }
    // Extends the lesson: both counters grow by seconds, as far as the
    // lesson's extensions stay within kMaxExtensionSeconds altogether;
    // returns the seconds added.
    int AddLessonSeconds(int seconds);
    static constexpr int kMaxExtensionSeconds = 24 * 60 * 60;

    // Own role: 0 teacher, 1 student, 2 to 5 staff roles.
    int GetRole() const { return role_; }
    void SetRole(int role) { role_ = role; }

    const DrawPenParam& GetPenParam() const { return pen_param_; }
    void SetPenParam(const DrawPenParam& param) { pen_param_ = param; }

private:
    bool started_ = false;
    bool finished_ = false;
    bool draw_authorized_ = false;
    bool awaiting_board_ = true;
    bool auto_delay_allowed_ = true;
    int32_t board_width_ = 0;
    int32_t board_height_ = 0;
    int32_t peer_board_width_ = 0;
    int32_t peer_board_height_ = 0;
    int32_t lesson_seconds_ = 0;
    int32_t remaining_seconds_ = 0;
    int32_t extended_seconds_ = 0;
    float scale_x_ = 1.0f;
    float scale_y_ = 1.0f;
    int64_t start_ms_ = 0;
    uint32_t finish_agreed_uid_ = 0;
    uint32_t asked_uid_ = 0;
    int32_t role_ = kRoleUnknown;
    DrawPenParam pen_param_;
    ClassRoomModuleInfo classroom_info_;
    std::unique_ptr<ClassroomUserList> users_;
    MsClock clock_;
};

}  // namespace velqo
