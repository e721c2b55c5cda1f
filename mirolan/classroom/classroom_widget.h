#pragma once

#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"
#include "libuiparts/widget.h"

#include <QString>

#include <string>

class QCloseEvent;

namespace velqo {

class ClassroomPresenter;
class DeviceTestWidgetEx;
class PaintArea;

// Adds only a meta-object between the widget library's panel and the lesson
// window.
class AbstractClassroomWidget : public Widget {
    Q_OBJECT
public:
    explicit AbstractClassroomWidget(QWidget* parent = nullptr);
};

// The lesson window as its presenter drives it. This class holds the board
// and reports closing; the other view operations are the places where the
// title bar, tool bar and side panel will be driven, and do nothing visible
// yet. Every operation the presenters call is virtual so that role windows
// can refine it.
class ClassroomWidget : public AbstractClassroomWidget {
    Q_OBJECT
public:
    explicit ClassroomWidget(QWidget* parent = nullptr);
    ~ClassroomWidget() override;

    bool InitializeWindow() override;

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
    virtual void RemoveCourseware(QString id);
    virtual void RemoveWhiteBoard(int index);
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
    // One pen sample, on the user-interface thread.
    virtual void OnInkboardPoint(pen_info point);
    virtual void OnRequestSpeaker();
    virtual void OnDeviceTestResult(bool playout_ok, bool micphone_ok, bool camera_ok);
    virtual void OnInkboardState(InkboardStateNotify state);
    // Opens the device test; modal runs it to its end before returning.
    virtual void OnDeviceTest(bool modal);
    void OnShowToast(QString text);
    // A fourth board or courseware was refused.
    virtual void OnCreateBoardLimite() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    ClassroomPresenter* Presenter();

private:
    PaintArea* board_ = nullptr;
    DeviceTestWidgetEx* device_test_ = nullptr;
    int board_width_ = 1024;
    int board_height_ = 800;
    bool closing_ = false;
};

}  // namespace velqo
