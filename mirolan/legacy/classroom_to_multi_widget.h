#pragma once

#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"
#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/session_records.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_context.h"
#include "mirolan/legacy/multi_board_sender.h"
#include "mirolan/legacy/multi_lesson_clock.h"
#include "mirolan/legacy/multi_member_map.h"
#include "platform/rtcbridge/rtcbridge_settings.h"
#include "platform/rtcbridge/signaling_callback.h"

#include <QDialog>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QVariantList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Label;
class QCheckBox;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QMovie;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTimer;

namespace velqo {

class AccountComboBox;
class ClassroomUserList;
class PaintTextDialog;
class SuspendWidget;
class TitleWidget;

namespace rtcbridge {
class AgoraManager;
}
namespace sigsdk {
class SignalInstance;
}

// A classroom window for a lesson of several members. It runs without the
// classroom presenter and the call engines: it drives rtcbridge itself,
// keeps its own map of the other members and exchanges its own board
// messages on the signalling channel. Two boards: "board0" for courseware
// pages and "board1" as a plain whiteboard.
//
// rtcbridge calls the notifications below on the signalling SDK's thread.
// Each one copies what it was given and hands it to the user-interface
// thread, where the member map, the own id and the boards are read and
// written; so everything the window does, board messages included, happens
// on the user-interface thread.
class ClassroomToMultiWidget : public QDialog,
                               public rtcbridge::SignalingCallbackImpl,
                               public rtcbridge::SignalingCallbackFactory {
    Q_OBJECT
public:
    // The own signalling id until the login reports the real one.
    static constexpr uint32_t kNoSignallingId = 3067792159u;
    static constexpr int kLessonSeconds = 8000;

    explicit ClassroomToMultiWidget(
        const ClassRoomModuleInfo& info, QWidget* parent = nullptr,
        rtcbridge::RtcBridgeSettings settings = rtcbridge::RtcBridgeSettings::Default());
    ~ClassroomToMultiWidget() override;

    // rtcbridge's callback factory: the window's own callback base.
    rtcbridge::SignalingCallback* CreateInstance() override;

    // The signalling notifications the window acts on (SDK thread).
    void onLoginSuccess(uint32_t uid, int fd) override;
    void onChannelJoined(const char* channel, size_t channel_size) override;
    void onChannelUserJoined(const char* account, size_t account_size, uint32_t uid) override;
    void onChannelUserLeaved(const char* account, size_t account_size, uint32_t uid) override;
    void onChannelUserList(int count, char** accounts, uint32_t* uids) override;
    void onMessageInstantReceive(const char* account, size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override;
    void onMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override;

    // Logs out of signalling, leaves the media channel, closes the text box
    // and the window. A second call only closes the window again.
    void LeaveClassroom();

    // Board messages (their format: multi_board_sender.h and
    // multi_board_reader.h). Reads one channel message the member with the
    // signalling id sender sent on this channel; what its role may not send
    // is logged and dropped.
    virtual void ParseChannelMessage(const char* text, size_t length, uint32_t sender);
    // The roster role of a signalling id: as the backend listed the
    // lesson's members, the course's teacher, a student for another member
    // of the channel, kRoleUnknown for anybody else.
    int SenderRole(uint32_t uid) const;
    void ParseDrawMessage(std::string payload);
    void ParsePageDrawData(std::string payload);
    void ParseClassRoomInfo(std::string payload);
    void ParseDrawDataList(const QString& strokeList);
    QPoint TakeScaledPoint(std::string& pointText);
    // Tells the channel the size of the board shown (after the login).
    void SendBoardSize();
    void SendTextDraw(const QString& text, const QRectF& rect);
    void SendClearDraw();
    void SendOpenDoc(const std::string& coursewareId);
    // The caller's page need not be stored: an unknown page sends no strokes.
    void SendPageDrawData(int pageNum, const std::string& courseId);
    void SendCloseDoc(int first, int second);
    void SendCode13(const std::string& text);
    QVariantList BuildDrawDataList(bool currentBoard, int page);
    // Sends one whole envelope on the lesson's channel; one the signalling
    // service refuses comes back as onMessageSendError.
    void SendEnvelope(const MultiBoardMessage& message);
    // A refused send (over the size cap, connection down) is logged with
    // its message identifier.
    void onMessageSendError(const char* message_id, size_t message_id_size, int code) override;

    float HorizontalScale() const { return horizontal_scale_; }
    float VerticalScale() const { return vertical_scale_; }
    int SenderBoardWidth() const { return sender_board_width_; }
    int SenderBoardHeight() const { return sender_board_height_; }
    bool DocumentOpen() const { return doc_open_; }
    bool RemoteOpen() const { return remote_open_; }
    int PendingPage() const { return pending_page_; }
    const std::string& CurrentCoursewareId() const { return current_courseware_id_; }

    // Courseware pages. A page from a peer or the picker that the chosen
    // courseware does not have is refused with a log line.
    static constexpr int kPickerRows = 50;
    void ShowPage(int index);
    // Keeps the courseware board's own strokes as the page's; with none
    // the page keeps what it had.
    void SavePageStrokes(int page);
    void ClearPages();
    const Courseware& ChosenCourseware() const { return courseware_; }
    const std::vector<CoursewareImage>& PageImages() const { return page_images_; }
    // Counted from the pictures held, so a page below the count has one.
    int PageCount() const { return static_cast<int>(page_images_.size()); }
    int CurrentPage() const { return current_page_; }
    bool PageImageLoaded() const { return page_image_loaded_; }
    // The own strokes kept for page; none for a page without a list.
    std::vector<PaintStrokePtr> StoredPageStrokes(int page) const;
    QPushButton* PageUpButton() const { return page_up_; }
    QPushButton* PageDownButton() const { return page_down_; }
    AccountComboBox* PagePicker() const { return page_picker_; }
    // The course picker the program provides; null when it provides none.
    QWidget* CoursePicker() const { return course_picker_.get(); }

    // Finish-class handshake: asks the first member to end the lesson.
    void SendFinishRequest();
    // The member our finish request went to, while its answer is awaited.
    const std::optional<std::string>& FinishAskedMember() const { return finish_asked_; }

    uint32_t OwnSignallingId() const { return own_signalling_id_; }
    const MultiMemberMap& Members() const { return members_; }
    rtcbridge::AgoraManager* Manager() const { return agora_.get(); }
    // The signalling SDK's object for the sends; null without signalling.
    sigsdk::SignalInstance* SignallingApi() const { return signalling_api_; }
    const ClassRoomModuleInfo& ClassroomInfo() const { return classroom_info_; }
    const UserInfo& LocalUser() const { return user_info_; }

    TitleWidget* Title() const { return title_; }
    QTabBar* BoardTabs() const { return board_tabs_.get(); }
    QStackedWidget* BoardStack() const { return board_stack_; }
    PaintArea* Board(int index) const { return index == 0 ? board0_ : board1_; }
    PaintArea* ShownBoard() const { return shown_board_; }
    QWidget* PlaceholderPage() const { return placeholder_.get(); }
    // Tab data text → the widget the stack shows for that tab.
    const std::map<QString, QWidget*>& BoardMap() const { return board_map_; }
    int SelectedTab() const { return selected_tab_; }
    int AddTab() const { return add_tab_; }
    int BoardWidth() const { return board_width_; }
    int BoardHeight() const { return board_height_; }
    const PaintContext& DrawingContext() const { return paint_context_; }
    PaintTextDialog* TextBox() const { return text_box_; }
    void SetTextBox(PaintTextDialog* box) { text_box_ = box; }

    QFrame* SidePanel() const { return side_panel_; }
    QFrame* CameraFrame() const { return camera_frame_; }
    QFrame* UserFrame() const { return user_frame_; }
    QFrame* VideoFrame(int index) const { return index == 0 ? video_frame0_ : video_frame1_; }
    const std::map<unsigned, QWidget*>& VideoFrames() const { return video_frames_; }
    QTabWidget* UserTabs() const { return user_tabs_; }
    QListWidget* MemberList() const { return member_list_; }
    QCheckBox* CameraCheck() const { return camera_check_; }
    QCheckBox* ChatCheck() const { return chat_check_; }
    QFrame* ToolColumn() const { return tool_column_; }
    QRadioButton* PenTool() const { return pen_tool_; }
    QRadioButton* TextTool() const { return text_tool_; }
    QRadioButton* ShapeTool() const { return shape_tool_; }
    QRadioButton* EraserTool() const { return eraser_tool_; }
    QPushButton* ClearButton() const { return clear_button_; }
    QPushButton* CoursewareButton() const { return courseware_button_; }
    QPushButton* AllMuteButton() const { return all_mute_button_; }
    QPushButton* FinishButton() const { return finish_button_; }
    SuspendWidget* PenPalette() const { return pen_palette_.get(); }
    SuspendWidget* ShapePalette() const { return shape_palette_.get(); }
    QFrame* PenPadFrame() const { return pen_pad_frame_; }
    ::Label* PenPadLabel() const { return pen_pad_label_; }
    QMovie* PenPadMovie() const { return pen_pad_movie_; }
    int PenPadState() const { return pen_pad_state_; }
    QTimer* LessonTimer() const { return lesson_timer_; }
    const MultiLessonClock& Clock() const { return clock_; }

signals:
    void tabCloseRequested(int index);
    void sigReDrawBoard();
    void sigReDrawSelf();
    void sigOtherDrawBoard();
    void sigWriteBoardDraw();
    void sigClearAllDraw();
    void sigClearOtherDraw();
    void sigSwitchBoard(QString id);
    void sigFinishClassMesssage(QString msg);
    void sigParseChannelMessage();
    void SigConnectSlave(int id);
    void SigSmartPenState(InkboardStateNotify notify);

public slots:
    void showWidget();
    void MinimizeWidget();
    void MaximizeWidget();
    void CloseWidget();
    void OnTimerOut();
    void OnChatShow(bool show);
    void OnCameraShow(bool show);
    void OnCloseCameraShow();
    void OnOpenfileTriggered();
    void closeWBPenConnect();
    void OnHandwritePoint(pen_info point);
    void OnMemberDoubleClicked(QListWidgetItem* item);
    void OnMemberCameraClicked(bool checked, QString id);
    void OnMemberMicClicked(bool checked, QString id);

    // Finish-class handshake. A peer text reaches OnFinishClassMesssage
    // (through sigFinishClassMesssage) with its sender known to the window.
    void OnFinishCourse();
    void OnFinishClassMesssage(QString msg);
    void OnFinishCourseResponse(FinishCourseResponse response);

    // Drawing tools and the pen-pad indicator.
    void OnDrawPen();
    void OnEarseDraw();
    void OnShowPenSuspend();
    void OnShowRectSuspend();
    void OnTextEditDialog();
    // A palette's choice: buttons 1 to 3 a width (pen) or a shape, 4 to 9 a colour.
    void OnPenChanged(bool ispen, int index);
    // A press in text mode: board point and screen point.
    void OnTextEditWindowMove(QPoint point, QPoint gpoint);
    void OnClickClearAllDraw();
    void OnClickedSmartPen();
    void OnEnterSmartLabel();
    void OnLeaveSmartLabel();
    void OnPressSmartLabel();
    void OnBoardFunctionLimit(InkboardStateNotify notify);

    // Courseware pages.
    void OnCourseId(QString id);
    void OnCourseImageList(CoursewareImgListResponse list);
    void OnCourseImagePath(CoursewareImgResponse reply);
    void OnPageNumChange(int index);
    void OnBtnPageDown();
    void OnBtnPageUp();

    // Board tabs.
    void OnChangedPage(int index);
    void OnClosePage(int index);
    void OnClearAllDraw();
    void OnClearOtherDraw();
    void OnPrevDraw();
    void OnReDrawSelf();
    void OnBoradSwitchInit(QString id);
    void ReDrawBoard();
    void OnOtherDrawBoard();

    // Board messages: the last own stroke of the board shown, the last
    // received one, the finish request and the board state.
    void OnNoitfyDrawShape();
    void OnNotifyPenBoardDraw();
    void NoitfyFinishClass();
    void NoitfyClassRoomInfo();

protected:
    // rtcbridge's media events (1553 a member's video came, 1554 it went).
    bool event(QEvent* event) override;
    // A close from the window system leaves without a question.
    void closeEvent(QCloseEvent* event) override;
    // Ends the palettes' modal runs.
    void ClosePalettes();
    // Escape does not close the classroom.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Construction.
    void SetUpSignalling();
    void InitWindow();
    void InitPen();
    void InitMediaWindow();
    void BuildTitle();
    QFrame* BuildSidePanel();
    QFrame* BuildCameraFrame();
    QFrame* BuildUserFrame();
    QFrame* BuildToolColumn();
    QFrame* BuildToggleBar();
    void InitBoards();
    void BuildBoardTabs();
    void AddBoardTab(int index, const QString& text, QWidget* page);
    void LayOut();
    void StartClock();
    void ConnectBoardSignals();
    void ConnectFinishClass();
    void BuildTools();
    void BuildPages();
    QFrame* BuildPageRow();
    QString Skin(const QString& path) const;

    // On the user-interface thread.
    void LoggedIn(uint32_t uid);
    void ChannelUserList(const std::vector<MultiMemberMap::Entry>& users);
    void PeerMessage(const std::string& account, const std::string& text);
    void ChannelMessage(const std::string& channel, uint32_t uid, const std::string& text);
    // Logs out and leaves the media channel once; nothing without them.
    void LeaveChannels();
    void CloseTextBox();
    // Drawing tools.
    void SetDrawMode(const std::string& code);
    void RunPalette(SuspendWidget* palette, QPoint at);
    // At a screen point, or focused where it is made.
    void OpenTextBox(const QPoint* at);
    void SetPenPadImage(const QString& image);
    void SetToolsEnabled(bool enabled);
    // Finish-class handshake.
    bool SendPeerText(const std::string& account, const std::string& text, const std::string& id);
    void AnswerFinishRequest(const std::string& asker);
    void RequestFinishCourse();
    // Courseware pages.
    bool HasPage(int page) const;
    void TurnToPage(int page);
    void RestorePageStrokes(int page);
    void ShowPickerPage(int page);
    void SetPageControls();
    // The clear button's clearing also empties the page's kept strokes.
    void ForgetShownPageStrokes();
    // A member's page turn: the own strokes of the page left are kept and
    // taken off the courseware board before it is cleared, and those of
    // the page it ends on are put back after.
    void LeavePageForPeer();
    void ShowOwnPageStrokes();
    void SelectTab(int index);
    void ShowBoardOfTab(int index);

    // The board message senders and reader, working on this window's
    // members; made on first use.
    class BoardLink;
    BoardLink& Link();
    std::shared_ptr<BoardLink> board_link_;

    uint32_t own_signalling_id_ = kNoSignallingId;
    // Scale from the sender's board to the board shown (board messages).
    float vertical_scale_ = 1.0f;
    float horizontal_scale_ = 1.0f;
    UserInfo user_info_;
    ClassRoomModuleInfo classroom_info_;
    rtcbridge::RtcBridgeSettings settings_;
    std::unique_ptr<rtcbridge::AgoraManager> agora_;
    sigsdk::SignalInstance* signalling_api_ = nullptr;
    bool left_ = false;
    // The sender of the peer text being handled.
    std::string peer_sender_;
    std::optional<std::string> finish_asked_;
    // A finish request of ours is at the backend.
    bool finish_requested_ = false;

    TitleWidget* title_ = nullptr;
    std::unique_ptr<QTabBar> board_tabs_;
    QStackedWidget* board_stack_ = nullptr;
    QTimer* lesson_timer_ = nullptr;
    MultiLessonClock clock_;

    PaintArea* board0_ = nullptr;
    PaintArea* board1_ = nullptr;
    PaintArea* shown_board_ = nullptr;
    PaintContext paint_context_;

    // Courseware pages: the chosen courseware, its page images and the own
    // strokes kept per page.
    Courseware courseware_;
    std::vector<CoursewareImage> page_images_;
    std::vector<std::vector<PaintStrokePtr>> page_strokes_;
    bool doc_open_ = false;
    bool remote_open_ = false;
    bool page_image_loaded_ = false;
    int current_page_ = 0;
    int pending_page_ = 0;
    std::string current_courseware_id_;
    // The picture asked for the page shown; answers for any other are not
    // this page's.
    std::string requested_page_url_;

    // Board tab bookkeeping.
    int selected_tab_ = 1;
    int add_tab_ = 2;
    int tab_data_counter_ = 1;
    std::unique_ptr<QWidget> placeholder_;
    std::map<QString, QWidget*> board_map_;

    int board_width_ = 0;
    int board_height_ = 0;
    // The sender's board (board messages).
    int sender_board_width_ = 0;
    int sender_board_height_ = 0;

    QFrame* side_panel_ = nullptr;
    QFrame* camera_frame_ = nullptr;
    QFrame* video_frame0_ = nullptr;
    QFrame* video_frame1_ = nullptr;
    QFrame* user_frame_ = nullptr;
    QTabWidget* user_tabs_ = nullptr;
    QListWidget* member_list_ = nullptr;
    QFrame* tool_column_ = nullptr;
    QRadioButton* pen_tool_ = nullptr;
    QRadioButton* text_tool_ = nullptr;
    QRadioButton* shape_tool_ = nullptr;
    QRadioButton* eraser_tool_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* courseware_button_ = nullptr;
    QPushButton* all_mute_button_ = nullptr;
    QPushButton* finish_button_ = nullptr;
    QFrame* toggle_bar_ = nullptr;
    QFrame* toggle_slot_ = nullptr;
    QPushButton* page_up_ = nullptr;
    QPushButton* page_down_ = nullptr;
    AccountComboBox* page_picker_ = nullptr;
    std::unique_ptr<QWidget> course_picker_;
    QCheckBox* camera_check_ = nullptr;
    QCheckBox* chat_check_ = nullptr;
    std::map<unsigned, QWidget*> video_frames_;
    PaintTextDialog* text_box_ = nullptr;
    std::unique_ptr<SuspendWidget> pen_palette_;
    std::unique_ptr<SuspendWidget> shape_palette_;
    QFrame* pen_pad_frame_ = nullptr;
    ::Label* pen_pad_label_ = nullptr;
    // Made on the first connection, kept afterwards.
    QMovie* pen_pad_movie_ = nullptr;
    // 0 at start, then 3 (connected), 6 (disconnected) or 9 (no pad).
    int pen_pad_state_ = 0;
    MultiMemberMap members_;
    // The lesson's members as the backend listed them, with their roles.
    std::unique_ptr<ClassroomUserList> roster_;
};

}  // namespace velqo
