// The narrow vertical bar beside the whiteboard: the four drawing tools with
// their floating pickers, the colour picker, the action buttons and the two
// check boxes. It keeps the settings of every tool and hands the current
// ones to the whiteboard as one DrawPenParam on every change; it also drives
// the text tool's box and pops up the courseware list. It knows nothing of
// roles: the role windows restyle or hide members through the accessors.
#pragma once

#include "libuiparts/widget.h"
#include "mirolan/board/draw_pen_param.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace velqo {

class PaintArea;
class PaintTextDialog;
class SuspendsionWidget;

// Keys of the members the role windows reach.
using ToolBarItem = int;
constexpr ToolBarItem kItemPen = 0;
constexpr ToolBarItem kItemText = 1;
constexpr ToolBarItem kItemShape = 2;
constexpr ToolBarItem kItemEraser = 3;
constexpr ToolBarItem kItemColor = 4;
constexpr ToolBarItem kItemClear = 5;
constexpr ToolBarItem kItemDelay = 6;
constexpr ToolBarItem kItemPenPad = 7;
constexpr ToolBarItem kItemRequestSpeaker = 8;
constexpr ToolBarItem kItemAllowDraw = 9;

class ToolBarWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 68;
    static constexpr int kToolHeight = 48;
    static constexpr int kSmallHeight = 32;
    static constexpr int kPickerOffset = 4;
    static constexpr int kPickerCount = 5;

    // The courseware list is the course web page of the main window's layer,
    // above this one: the program registers how to make it. The widget it
    // makes must have the signal sigCourseId(QString). Without a factory
    // the courseware button opens nothing.
    using CoursewareListFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetCoursewareListFactory(CoursewareListFactory factory);
    // A courseware list made by the registered factory; null without one.
    static QWidget* MakeCoursewareList(QWidget* parent);

    explicit ToolBarWidget(QWidget* parent = nullptr);
    ~ToolBarWidget() override;

    void SetPaintArea(PaintArea* area);
    void SelectPenTool();
    void SetToolsEnabled(bool enable);
    void SetAllowDrawEnabled(bool enable);
    void SetHandWriteConnected(bool connected);
    void SetToolWidth(int kind, int width);

    QPushButton* GetButton(ToolBarItem item) const;
    QCheckBox* GetCheckBox(ToolBarItem item) const;
    QRadioButton* GetToolButton(ToolBarItem item) const;
    SuspendsionWidget* GetSuspendWidget(ToolKind kind) const;
    QFrame* GetFrame() const { return frame_; }
    QVBoxLayout* GetLayout() const { return frame_layout_; }
    QPushButton* GetCoursewareButton() const { return courseware_button_; }
    QRadioButton* GetPenButton() const { return tool_buttons_[kToolPen]; }
    QPushButton* GetUploadButton() const { return upload_button_; }
    void SetImageDir(QString dir);
    void SetButtonStyle(QString style);

    // The settings the whiteboard has now, and those kept for each tool.
    const DrawPenParam& GetCurrentParam() const { return current_param_; }
    const DrawPenParam& GetToolParam(ToolKind kind) const;
    PaintTextDialog* GetTextDialog() const;
    QWidget* GetCoursewareList() const { return courseware_list_; }
    QPoint GetTextAnchor() const { return text_anchor_; }

signals:
    void sigOpenCourseware();
    void sigClearScreen();
    void sigUploadPicture();
    void sigHandWriteState(bool checked);
    void SigHandWriteConnectState(bool connected);
    void sigExpandVideoChatWidget();
    void sigDelayCourse();
    void sigAllowDrawState(bool checked);
    void sigRequestSpeaker();
    void sigSuspendIndexChanged(int kind, int index);
    void sigDrawPenParamChanged(DrawPenParam param);
    void SigDrawText();
    void sigCourseId(QString id);
    void SigSuspendWidgetShow(int kind);

public slots:
    void OnShowSelectPenWidget();
    void OnShowSelectTextWidget();
    void OnShowSelectShapeWidget();
    void OnShowSelectEraserWidget();
    void OnShowSelectColorWidget();
    void OnSuspendColorChanged(int type, int index);
    void OnSuspendChangedIndex(int type, int index);
    void OnTextEditWindowMove(QPoint point, QPoint gpoint);
    void OnDrawPenParamChanged(DrawPenParam param);
    void OnClearScreen();
    void OnHandWriteClicked();
    void OnShowCourseware();
    void OnOpenCourseware(QString cid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitUI();
    void InitConnect();
    QRadioButton* AddTool(const char* image, const char* disabled);
    QPushButton* AddButton(int height, const char* image, const char* disabled);
    QCheckBox* AddCheckBox(const char* unchecked, const char* checked, const char* disabled);
    QString ImagePath(const QString& name);

    void SelectTool(ToolKind kind);
    void RecordToolClick(ToolKind kind);
    void ShowPicker(ToolKind kind, QAbstractButton* beside);
    void ApplySizeChoice(ToolKind kind, int index);
    bool ApplyShapeChoice(int index);
    void SetColor(const QColor& color);
    void CommitText();
    void OpenTextDialog(QPoint point, QPoint gpoint);
    void DropTextDialog();
    void SetCursorByWidth(int width);
    void SetCanvasCursor(const QCursor& cursor);
    // Hides the popups, all but the one holding the pressed object.
    void HidePopups(QObject* pressed = nullptr);
    static bool HoldsPress(const QWidget* popup, QObject* pressed);
    DrawPenParam& ToolParam(ToolKind kind);

    static CoursewareListFactory& ListFactory();

    QFrame* frame_ = nullptr;
    QVBoxLayout* frame_layout_ = nullptr;
    QButtonGroup* tool_group_ = nullptr;
    std::array<QRadioButton*, 4> tool_buttons_{};
    QPushButton* courseware_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* upload_button_ = nullptr;
    QPushButton* color_button_ = nullptr;
    QPushButton* delay_button_ = nullptr;
    QPushButton* speaker_button_ = nullptr;
    QCheckBox* pen_pad_box_ = nullptr;
    QCheckBox* allow_draw_box_ = nullptr;
    // Top-level windows of their own, freed with the bar.
    std::array<std::unique_ptr<SuspendsionWidget>, kPickerCount> pickers_;

    DrawPenParam current_param_;
    DrawPenParam pen_param_;
    DrawPenParam text_param_;
    DrawPenParam shape_param_;
    DrawPenParam eraser_param_;

    QPointer<PaintTextDialog> text_dialog_;
    QPointer<PaintArea> paint_area_;
    QPointer<QWidget> courseware_list_;
    QString image_dir_ = QStringLiteral("/default/ClassRoom/classroom_v2");
    QString button_style_;
    QString skins_dir_;
    QPoint text_anchor_;
};

}  // namespace velqo
