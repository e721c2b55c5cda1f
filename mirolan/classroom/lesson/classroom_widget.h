#pragma once

#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"
#include "libuiparts/widget.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class QCloseEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velqo {

class ClassroomPresenter;
class ClassroomTitleWidget;
class ClassroomVideoChatWidget;
class CoursewareThumbnailWithMenu;
class DeviceTestWidgetEx;
class PaginationBarWidget;
class PaintArea;
class PaintStroke;
class ThumbnailItem;
class ToolBarWidget;
class WhiteBoardBarWidget;

// Adds only a meta-object between the widget library's panel and the lesson
// window.
class AbstractClassroomWidget : public Widget {
    Q_OBJECT
public:
    explicit AbstractClassroomWidget(QWidget* parent = nullptr);
};

// The lesson window: title bar, board with its tabs and page bar, courseware
// thumbnails, drawing tool bar and the video and chat side panel. It turns
// every user action into a call of its presenter (dropped while it has
// none) and pen-pad samples into mouse input for the board. Every operation
// the presenters call is virtual so that the role windows can refine it.
class ClassroomWidget : public AbstractClassroomWidget {
    Q_OBJECT
public:
    // Width of the thumbnail column left of the board.
    static constexpr int kLeftColumnWidth = 160;
    // 869 / 1365 as the nearest single-precision number.
    static constexpr float kBoardRatio = 0.63663006f;

    explicit ClassroomWidget(QWidget* parent = nullptr);
    ~ClassroomWidget() override;

    // The board width that fits beside the other columns on a screen that
    // wide; the height follows the fixed ratio, truncated.
    static int BoardWidthFor(int screen_width, int side_panel_width, int tool_bar_width, int left_width);
    static int BoardHeightFor(int board_width);
    // What a pen sample does to the board: 0 hover, 1 press, 2 release,
    // 3 drag. inside says whether the sample lies on the board; last is the
    // previous sample that lay on it, updated here.
    static int GetPenAction(const pen_info& sample, bool inside, pen_info& last);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;

    ClassroomVideoChatWidget* GetVideoChatWidget() const { return video_chat_; }
    ClassroomTitleWidget* GetTitleWidget() const { return title_; }
    // The lesson's connection is back (the title bar's network icon).
    void SetNetworkBack();
    ToolBarWidget* GetToolBar() const { return tool_bar_; }
    QHBoxLayout* GetMainLayout() const { return row_layout_; }
    QFrame* GetNoCoursewareFrame() const { return no_courseware_frame_; }
    QPushButton* GetOpenCoursewareButton() const { return open_courseware_button_; }
    CoursewareThumbnailWithMenu* GetThumbnailWidget() const { return thumbnails_; }
    PaginationBarWidget* GetPaginationBar() const { return page_bar_; }
    WhiteBoardBarWidget* GetWhiteBoardBar() const { return tab_bar_; }
    int GetBoardWidth() const { return board_width_; }
    int GetBoardHeight() const { return board_height_; }
    void SetBoardWidth(int width) { board_width_ = width; }
    void SetBoardHeight(int height) { board_height_ = height; }
    // Sizes the board for the screen beside the side panel and a role
    // window's own tool bar; the pen pad's target area and a later
    // ResetBoardSize follow it. Returns the size.
    QSize FitBoardBeside(int tool_bar_width);
    bool IsThumbnailEnabled() const { return thumbnail_enabled_; }
    bool IsVideoChatShown() const { return video_chat_shown_; }
    bool IsClosing() const { return closing_; }

    virtual WId GetMainVideoWindowId(uint uid);
    virtual WId GetSubVideoWindowId(uint uid);
    virtual bool GetUserCameraOpenState(uint uid);
    virtual bool GetUserMicphoneOpenState(uint uid);
    virtual bool IsCameraClosedByUser(uint uid);
    virtual bool IsMicphoneClosedByUser(uint uid);
    void RenderDrawBoard();
    void RemoveUser(uint uid);
    void SetUserInkboardState(uint uid, bool connected);
    void SetNoCoursewareVisible(bool visible);
    void SetLockScreenVisible(bool visible);
    void SetMinisizeAndCloseVisible(bool visible);
    void SetPagesVisible(bool visible);

    virtual void SetRemainTimeText(QString text);
    virtual void SetLockScreenChecked(bool checked);
    virtual DeviceTestWidgetEx* GetDeviceTestWidget();

    virtual PaintArea* GetPaintArea();
    virtual void GetBoardSize(int& width, int& height);
    virtual bool IsDrawEnabled();
    virtual void SetDrawEnable(bool enable);
    virtual void SetBoardOperateEnable(bool enable);
    virtual void SetToolBarDrawEnable(bool enable);
    virtual void SetAllowDrawChecked(bool checked);
    virtual void UpdateInkboardState(const InkboardStateNotify& state);
    virtual void ShowCourseImage(QString path);
    virtual void ResetBoardSize();
    virtual void SetPageCount(int count);
    virtual void SetPage(int count, int current);
    virtual void AddCoursewareItem(QString id, QString name);
    virtual void AddCourseImage(const std::string& courseware_id, int page, const QString& image);
    virtual int GetCourseImageCount(const std::string& courseware_id);
    virtual void SetCourseImage(QString courseware_id, int page, QString image_path);
    virtual void UpdatePageThumbnail(QString courseware_id, int page);
    virtual void SetCoursewareName(QString id, QString name);
    virtual void SetCoursewareSelected(int index);
    // The page's thumbnail alone selected, in the courseware's section,
    // which opens.
    virtual void SelectCoursewarePage(QString id, int page);
    virtual void RemoveCourseware(QString id);
    virtual void RemoveWhiteBoard(int index);
    // Shows whiteboard tab index beside the tabs shown, checked.
    virtual void ShowWhiteBoardTab(int index);
    virtual void SetThumbnailEnable(bool enable);
    virtual void SetTitle(QString title);
    virtual void SetNetworkQuality(int quality);
    virtual void EnableExitClassroom(bool enable);
    virtual void EnableLockScreen(bool enable);
    virtual void EnableMinimizeAndClose(bool enable);
    virtual bool IsLockScreenChecked();
    virtual void ShowTitleBarButtons(bool show);
    virtual bool IsDeviceTestShowing();
    virtual void SetCoursewareAreaVisible(bool visible);
    virtual void SetWhiteBoardBarVisible(bool visible);
    virtual void AddUser(QString name, QString role, uint uid);
    virtual void SetSpeaker(QString name, QString role, uint uid);
    virtual uint GetSpeakerId();
    virtual void ClearUsers();
    virtual void SetCameraEnable(uint uid, bool enable);
    virtual void SetMicphoneEnable(uint uid, bool enable);
    virtual void SetUserDeviceEnable(uint uid, bool enable);
    virtual void SetUserCameraMuted(uint uid, bool muted);
    virtual void SetUserMicphoneMuted(uint uid, bool muted);
    virtual void SetUserOnlineState(uint uid, int state);
    virtual void SetChatEnable(bool enable);
    virtual void AddNewChatMessage(QString uid, QString name, QString msg);
    // Marks the own chat line number line (0 the first) as not delivered, or
    // takes the mark away.
    virtual void MarkOwnChatLine(int line, bool undelivered);

signals:
    void SigOpenCourseware(QString id);
    // Emitted on the pen pad's threads; reaches OnInkboardState queued.
    void SigInkboardState(InkboardStateNotify state);
    // Emitted on the pen pad's threads; reaches OnInkboardPoint queued.
    void SigInkboardPoint(pen_info info);
    void SigRefrashHomePage();
    // The window is being closed; its presenter decides what that means.
    void SigClose();
    void SigShowToast(QString text);
    void SigSelectDrawPen();

public slots:
    void OnShowCoursewareWidget();
    void OnOpenCourseware(QString courseware_id);
    void OnCoursewareClicked(QString courseware_id);
    void OnShowUploadPictureWidget();
    void OnHandWriteStateChanged(bool connected);
    void OnShowDelayCourseWidget();
    void OnAllowDraw(bool allow);
    void OnMouseUp();
    void OnExpandVideoChatWidget();
    void OnSlotWheelEvent(int y, int max);
    void OnSlotSelectDrawPen();
    // One pen sample. The pad may deliver on a thread of its own: such a
    // sample is passed on, queued, to the user-interface thread.
    virtual void OnInkboardPoint(pen_info point);
    virtual void OnInkboardState(InkboardStateNotify state);
    void OnShowImage(int page);
    void OnShowImage(std::string courseware_id, int page);
    void OnBoardClicked(int index, bool force);
    void OnBoardCloseClicked(int index);
    void OnCreateBoard(int index);
    // A fourth board or courseware was refused.
    virtual void OnCreateBoardLimite();
    void OnClearAllDraw();
    void OnTurnPage(ThumbnailItem* item);
    void OnStartPreLoadCourseImage(int size);
    void OnRemoveCoursewareMenuItem(QString courseware_id);
    void OnCloseWindow();
    void OnExitClassroom();
    void OnRequestRemoteAssit();
    void OnLockScreen(bool lock);
    // Opens the device test; it runs modally to its end before this returns.
    virtual void OnDeviceTest(bool modal);
    void OnDeviceTest();
    void OnOpenCamera(uint id, bool open);
    void OnOpenMicphone(uint id, bool open);
    void OnSetInkboardConnect(bool connect);
    virtual void OnRequestSpeaker();
    void OnSendChatMessage(QString msg);
    virtual void OnDeviceTestResult(bool playout_ok, bool micphone_ok, bool camera_ok);
    void OnShowToast(QString text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    ClassroomPresenter* Presenter();
    // True when the sample was handed on to the user-interface thread; the
    // caller then leaves it alone.
    bool PassToUiThread(const pen_info& point);
    // Stores the device-test window the role windows make.
    void SetDeviceTestWidget(DeviceTestWidgetEx* widget);
    DeviceTestWidgetEx* StoredDeviceTestWidget() const;

private:
    void InitUI();
    void InitConnect();
    void InitBoardSize();
    void BuildNoCoursewareFrame();
    bool IsBlankBoardShown() const;
    void ShowEmptyCoursewareArea();
    void RunDeviceTest(bool modal);
    // The test left the call; closed without a verdict it reports none,
    // so its window's end brings the member back instead.
    void OnDeviceTestGone();

    QPointer<DeviceTestWidgetEx> device_test_;
    // A test run from here has left the call and no result has come yet.
    bool device_test_result_due_ = false;
    QHBoxLayout* row_layout_ = nullptr;
    QFrame* no_courseware_frame_ = nullptr;
    QPushButton* open_courseware_button_ = nullptr;
    QLabel* smile_label_ = nullptr;
    QLabel* no_courseware_text_ = nullptr;
    PaintArea* board_ = nullptr;
    ToolBarWidget* tool_bar_ = nullptr;
    ClassroomTitleWidget* title_ = nullptr;
    ClassroomVideoChatWidget* video_chat_ = nullptr;
    WhiteBoardBarWidget* tab_bar_ = nullptr;
    PaginationBarWidget* page_bar_ = nullptr;
    CoursewareThumbnailWithMenu* thumbnails_ = nullptr;
    bool preload_enabled_ = true;
    bool thumbnail_enabled_ = true;
    int board_width_ = 1024;
    int board_height_ = 800;
    bool video_chat_shown_ = true;
    bool closing_ = false;
    // The previous pen sample on the board; touched only on the
    // user-interface thread.
    pen_info last_pen_{};
    // The last stroke handed to the presenter, so a release that filed no
    // new stroke sends nothing again.
    std::weak_ptr<PaintStroke> last_sent_stroke_;
};

}  // namespace velqo
