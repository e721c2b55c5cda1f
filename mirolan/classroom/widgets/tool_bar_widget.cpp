/*
 * Builds the whiteboard's tool bar and turns clicks on it into drawing settings. A click on a tool
 * selects it and opens its picker; the picker reports a kind and an index, which
 * OnSuspendChangedIndex turns into widths, modes or a colour in current_param_. Changes end in
 * sigDrawPenParamChanged, which the bar also connects to its own OnDrawPenParamChanged, and that
 * slot sets the cursor and passes the settings to the paint area. A kept copy for each tool lets
 * its settings come back when it is chosen again. The text box is a side path: its text is written
 * to the board when the box moves or a tool is selected. An event filter on the whole application
 * closes the popups on a press elsewhere.
 */
#include "mirolan/classroom/widgets/tool_bar_widget.h"

#include "libbedrock/user_action_da.h"
#include "libuiparts/hand_cursor_controls.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_text.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/widgets/suspendsion_widget.h"
#include "mirolan/constants/message_codes.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include <glog/logging.h>

namespace velqo {
namespace {

// Joined to the skins directory and a file name by plain concatenation, so it needs the slash at
// both ends.
const char kToolImageFolder[] = "/default/ClassRoom/classroom_v2/";

// Button ids of the user-action log, one per drawing tool.
constexpr int kToolActionIds[] = {70001, 70002, 70003, 70004};

// Picker index (1-based) to pen width.
constexpr int kPenWidths[] = {8, 5, 3};
// Each entry is used twice, as the font's pixel size and as the pen width of the text tool.
constexpr int kTextSizes[] = {56, 35, 21};
constexpr int kEraserWidths[] = {40, 25, 15};
constexpr int kShapePenWidth = 3;
// The starting sizes of pen, text and eraser equal the third entry of their tables (3, 21 and 15),
// so a new board starts with what picker index 3 would give.
constexpr int kBasePenWidth = 3;
constexpr int kTextPixelSize = 21;
constexpr int kEraserStartWidth = 15;
// Both the length of the colour table and the upper bound the callers test before they look up a
// colour.
constexpr int kColourCount = 6;
// Cursor pictures up to this width have their nib at (0, 15); wider ones
// (the eraser discs) are centred.
constexpr int kNibCursorMaxWidth = 8;
constexpr int kNibHotX = 0;
constexpr int kNibHotY = 15;

// The index is not tested here, so callers must pass 1 to 6: index 1 reads entry 0, red, and index
// 5 reads entry 4, black.
QColor PickerColour(int index)
{
    static const QColor kColours[kColourCount] = {QColor(0xff, 0x00, 0x00), QColor(0x75, 0x96, 0xff),
                                                  QColor(0x00, 0xff, 0x00), QColor(0xff, 0xff, 0x00),
                                                  QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff)};
    return kColours[index - 1];
}

// The limit of 3 is the length of the pen, text and eraser tables; all three must keep that
// length, because ApplySizeChoice reads them with index - 1 and no further test.
bool IsSizeIndex(int index)
{
    return index >= 1 && index <= 3;
}

}  // namespace

// A function-local static is built on first use, so a factory can be registered at any point of
// program start without depending on the order of global objects. All bars share it.
ToolBarWidget::CoursewareListFactory& ToolBarWidget::ListFactory()
{
    static CoursewareListFactory factory;
    return factory;
}

// Affects only lists made afterwards. A bar asks for its list once, in its constructor, so the
// factory has to be registered before the bar is created.
void ToolBarWidget::SetCoursewareListFactory(CoursewareListFactory factory)
{
    ListFactory() = std::move(factory);
}

QWidget* ToolBarWidget::MakeCoursewareList(QWidget* parent)
{
    const CoursewareListFactory& factory = ListFactory();
    return factory ? factory(parent) : nullptr;
}

ToolBarWidget::ToolBarWidget(QWidget* parent)
    : Widget(parent), button_style_(QSS_PUSHBUTTON_TOOL_DARK), skins_dir_(GetSkinsDirPath())
{
    // The order matters: InitConnect uses the widgets, pickers and courseware list that InitUI
    // creates, and the filter comes last so that HidePopups meets a finished bar.
    RegisterDrawPenParam();
    InitUI();
    InitConnect();
    qApp->installEventFilter(this);
}

ToolBarWidget::~ToolBarWidget()
{
    qApp->removeEventFilter(this);
    // The pickers were built without a parent but with this bar as their companion, so they are
    // destroyed here while the bar still exists.
    for (auto& picker : pickers_)
        picker.reset();
    // The list was created for the bar's parent. If it has one, that parent deletes it; only a
    // list with no parent is deleted here. The QPointer is null if the list has already gone.
    if (courseware_list_ && !courseware_list_->parent())
        delete courseware_list_;
}

QString ToolBarWidget::ImagePath(const QString& name)
{
    return skins_dir_ + QLatin1String(kToolImageFolder) + name;
}

QRadioButton* ToolBarWidget::AddTool(const char* image, const char* disabled)
{
    auto* button = new HandCursorRadioButton(frame_);
    button->setFixedSize(kBarWidth, kToolHeight);
    button->setStyleSheet(FillStyleSheet(
        QSS_RADIOBUTTON_TOOL_DARK,
        {kBarWidth, kToolHeight, ImagePath(QLatin1String(image)), ImagePath(QLatin1String(disabled))}));
    // With -1 the group assigns an id itself, so group ids are not tool kinds. The group is here
    // for exclusivity; code finds a tool's button through tool_buttons_.
    tool_group_->addButton(button, -1);
    frame_layout_->addWidget(button);
    return button;
}

QPushButton* ToolBarWidget::AddButton(int height, const char* image, const char* disabled)
{
    auto* button = new HandCursorButton(frame_);
    button->setFixedSize(kBarWidth, height);
    button->setStyleSheet(FillStyleSheet(
        QSS_PUSHBUTTON_TOOL_DARK, {ImagePath(QLatin1String(image)), ImagePath(QLatin1String(disabled))}));
    frame_layout_->addWidget(button);
    return button;
}

QCheckBox* ToolBarWidget::AddCheckBox(const char* unchecked, const char* checked, const char* disabled)
{
    auto* box = new HandCursorCheckBox(frame_);
    box->setFixedSize(kBarWidth, kSmallHeight);
    box->setStyleSheet(FillStyleSheet(
        QSS_CHECKBOX_TOOL_DARK, {kBarWidth, kSmallHeight, ImagePath(QLatin1String(unchecked)),
                                 ImagePath(QLatin1String(checked)), ImagePath(QLatin1String(disabled))}));
    frame_layout_->addWidget(box);
    return box;
}

void ToolBarWidget::InitUI()
{
    setFixedWidth(kBarWidth);
    frame_ = new QFrame(this);
    frame_->setStyleSheet(QStringLiteral("background-color:#42485e;"));
    frame_layout_ = new QVBoxLayout(frame_);
    frame_layout_->setSpacing(1);
    frame_layout_->setContentsMargins(0, 0, 0, 0);
    tool_group_ = new QButtonGroup(this);
    tool_group_->setExclusive(true);

    courseware_button_ = AddButton(kToolHeight, "document.png", "document0.png");
    auto* separator = new QLabel(frame_);
    separator->setFixedSize(kBarWidth, 1);
    separator->setStyleSheet(QStringLiteral("background-color:#848896;border:0px;"));
    frame_layout_->addWidget(separator);
    tool_buttons_[kToolPen] = AddTool("draw_pen.png", "draw_pen0.png");
    tool_buttons_[kToolText] = AddTool("draw_text.png", "draw_text0.png");
    tool_buttons_[kToolShape] = AddTool("shape.png", "shape0.png");
    tool_buttons_[kToolEraser] = AddTool("eraser.png", "eraser0.png");
    clear_button_ = AddButton(kToolHeight, "clear_screen.png", "clear_screen0.png");
    upload_button_ = AddButton(kToolHeight, "upload_pic.png", "upload_pic0.png");
    // The starting picture is that of colour 5, black, which matches the black pens set in
    // SetPaintArea.
    color_button_ = AddButton(kToolHeight, "color5.png", "color_disable.png");
    // The stretch takes up the spare height, so the controls added after it sit at the bottom of
    // the bar.
    frame_layout_->addStretch();
    // Checked and unchecked share one picture, so a click alone does not change the look;
    // SetHandWriteConnected swaps the picture when the connection state is reported.
    pen_pad_box_ = AddCheckBox("hand_write_uncheck.png", "hand_write_uncheck.png", "hand_write0.png");
    delay_button_ = AddButton(kSmallHeight, "delay.png", "delay0.png");
    speaker_button_ = AddButton(kSmallHeight, "speaker_uncheck.png", "speaker0.png");
    allow_draw_box_ = AddCheckBox("allowdraw_uncheck.png", "allowdraw_check.png", "allowdraw0.png");
    // Hidden from the start; code that wants it reaches it through GetUploadButton.
    upload_button_->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // Made for the bar's parent, not the bar itself, so it is not clipped to the narrow bar. It
    // may be null when no factory is registered, and later uses test for that.
    courseware_list_ = MakeCoursewareList(parentWidget());
    if (courseware_list_)
        courseware_list_->hide();
    // The loop counter is the picker's kind, so pickers_[kind] and the kind sent with
    // sigIndexChanged agree.
    for (int kind = 0; kind < kPickerCount; ++kind)
        pickers_[kind] = std::make_unique<SuspendsionWidget>(kind, this, nullptr);
}

void ToolBarWidget::InitConnect()
{
    using Self = ToolBarWidget;
    connect(courseware_button_, &QAbstractButton::clicked, this, &Self::OnShowCourseware);
    // The button only emits the signal. The canvas is cleared when OnClearScreen is called, and
    // nothing in this class connects the two.
    connect(clear_button_, &QAbstractButton::clicked, this, &Self::sigClearScreen);
    connect(upload_button_, &QAbstractButton::clicked, this, &Self::sigUploadPicture);
    connect(tool_buttons_[kToolPen], &QAbstractButton::clicked, this, &Self::OnShowSelectPenWidget);
    connect(tool_buttons_[kToolText], &QAbstractButton::clicked, this, &Self::OnShowSelectTextWidget);
    connect(tool_buttons_[kToolShape], &QAbstractButton::clicked, this, &Self::OnShowSelectShapeWidget);
    connect(tool_buttons_[kToolEraser], &QAbstractButton::clicked, this, &Self::OnShowSelectEraserWidget);
    connect(color_button_, &QAbstractButton::clicked, this, &Self::OnShowSelectColorWidget);
    connect(pen_pad_box_, &QAbstractButton::clicked, this, &Self::sigHandWriteState);
    connect(delay_button_, &QAbstractButton::clicked, this, &Self::sigDelayCourse);
    connect(speaker_button_, &QAbstractButton::clicked, this, &Self::sigRequestSpeaker);
    connect(allow_draw_box_, &QAbstractButton::clicked, this, &Self::sigAllowDrawState);
    for (auto& picker : pickers_)
        connect(picker.get(), &SuspendsionWidget::sigIndexChanged, this, &Self::OnSuspendChangedIndex);
    // This connection is how settings reach the board. As sender and receiver are the same object,
    // the slot has normally run by the time an emit returns.
    connect(this, &Self::sigDrawPenParamChanged, this, &Self::OnDrawPenParamChanged);
    if (!courseware_list_)
        return;
    // The list is known here only as a QWidget, so the signal is looked up by name at run time.
    // The text must match the signature exactly, and a list without it is still shown but its
    // choice goes nowhere.
    if (courseware_list_->metaObject()->indexOfSignal("sigCourseId(QString)") < 0)
        LOG(WARNING) << "courseware list without sigCourseId(QString): a choice cannot reach the board";
    else
        connect(courseware_list_, SIGNAL(sigCourseId(QString)), this, SLOT(OnOpenCourseware(QString)));
}

// Puts every tool back to its starting settings, makes the pen current and attaches the board. The
// closing emit hands the new board its first settings, so it must come after paint_area_ is set.
void ToolBarWidget::SetPaintArea(PaintArea* area)
{
    const QPen base(QBrush(Qt::black), kBasePenWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    current_param_.toolKind = kToolPen;
    current_param_.pen = base;
    current_param_.drawMode = CODE_DRAW;
    pen_param_.pen = base;
    text_param_.pen.setColor(Qt::black);
    text_param_.font.setPixelSize(kTextPixelSize);
    text_param_.drawMode = CODE_TEXT;
    shape_param_.drawMode = CODE_ELLIPSE;
    shape_param_.pen = base;
    eraser_param_.pen = base;
    eraser_param_.pen.setWidth(kEraserStartWidth);
    eraser_param_.drawMode = CODE_ERASER;
    // setChecked does not emit clicked, so the pen is marked without opening its picker or logging
    // a click.
    tool_buttons_[kToolPen]->setChecked(true);

    DropTextDialog();
    text_dialog_ = new PaintTextDialog(this, Qt::red);
    // Cuts the old board's signals first, so that a board no longer in use cannot open text boxes,
    // and setting the same board twice does not connect it twice.
    if (paint_area_)
        disconnect(paint_area_, nullptr, this, nullptr);
    if (area) {
        paint_area_ = area;
        connect(area, &PaintArea::sigMoveWindow, this, &ToolBarWidget::OnTextEditWindowMove);
    }
    emit sigDrawPenParamChanged(current_param_);
}

void ToolBarWidget::SelectPenTool()
{
    SelectTool(kToolPen);
}

// Reads the id table with kind directly, so kind must be one of the four drawing tools; the colour
// kind has no entry.
void ToolBarWidget::RecordToolClick(ToolKind kind)
{
    UserActionDA::GetDAInstance(std::string(), std::string())
        .CreateDAPacket(UserActionDA::ButtonAction(0), UserActionDA::ButtonID(kToolActionIds[kind]),
                        QString(), false);
}

// Makes a tool current from its kept settings. Pending text is committed first, before the board
// is told of the new tool. An unknown kind returns without an emit.
void ToolBarWidget::SelectTool(ToolKind kind)
{
    RecordToolClick(kind);
    CommitText();
    switch (kind) {
        case kToolPen:
            tool_buttons_[kToolPen]->setChecked(true);
            current_param_.toolKind = kToolPen;
            current_param_.drawMode = CODE_DRAW;
            // Pen and eraser take over only the kept pen; font and fill flag stay as they were.
            // Text and shape below replace the whole set.
            current_param_.pen = pen_param_.pen;
            break;
        case kToolText:
            text_param_.drawMode = CODE_TEXT;
            text_param_.toolKind = kToolText;
            current_param_ = text_param_;
            break;
        case kToolShape:
            shape_param_.toolKind = kToolShape;
            current_param_ = shape_param_;
            if (paint_area_)
                paint_area_->SetShapeMode(true);
            break;
        case kToolEraser:
            current_param_.toolKind = kToolEraser;
            current_param_.drawMode = CODE_ERASER;
            current_param_.pen = eraser_param_.pen;
            break;
        default:
            return;
    }
    emit sigDrawPenParamChanged(current_param_);
}

// Pickers are top-level windows, so the place is worked out in screen coordinates. For a button at
// (1200, 300) and a picker 200 wide it is (1000, 304): left of the button and kPickerOffset lower.
// Listeners to SigSuspendWidgetShow run before the picker is shown.
void ToolBarWidget::ShowPicker(ToolKind kind, QAbstractButton* beside)
{
    SuspendsionWidget* picker = pickers_[kind].get();
    const QPoint global = beside->mapToGlobal(QPoint(0, 0));
    picker->move(global.x() - picker->width(), global.y() + kPickerOffset);
    emit SigSuspendWidgetShow(kind);
    picker->raise();
    picker->show();
}

void ToolBarWidget::OnShowSelectPenWidget()
{
    SelectTool(kToolPen);
    ShowPicker(kToolPen, tool_buttons_[kToolPen]);
}

void ToolBarWidget::OnShowSelectTextWidget()
{
    SelectTool(kToolText);
    ShowPicker(kToolText, tool_buttons_[kToolText]);
}

void ToolBarWidget::OnShowSelectShapeWidget()
{
    SelectTool(kToolShape);
    ShowPicker(kToolShape, tool_buttons_[kToolShape]);
}

void ToolBarWidget::OnShowSelectEraserWidget()
{
    SelectTool(kToolEraser);
    ShowPicker(kToolEraser, tool_buttons_[kToolEraser]);
}

// Unlike the others this selects no tool, so the current draw mode stays and an open text box is
// not committed.
void ToolBarWidget::OnShowSelectColorWidget()
{
    ShowPicker(kToolColor, color_button_);
}

// The colour kind and unknown kinds fall back to the pen's settings, so the reference is valid for
// any value.
DrawPenParam& ToolBarWidget::ToolParam(ToolKind kind)
{
    switch (kind) {
        case kToolText:
            return text_param_;
        case kToolShape:
            return shape_param_;
        case kToolEraser:
            return eraser_param_;
        default:
            return pen_param_;
    }
}

const DrawPenParam& ToolBarWidget::GetToolParam(ToolKind kind) const
{
    return const_cast<ToolBarWidget*>(this)->ToolParam(kind);
}

// Expects an index of 1 to 3, checked by the caller. For text, index 2 gives 35 as both font size
// and pen width. A kind other than pen or text is treated as the eraser.
void ToolBarWidget::ApplySizeChoice(ToolKind kind, int index)
{
    if (kind == kToolPen) {
        current_param_.pen.setWidth(kPenWidths[index - 1]);
        current_param_.drawMode = CODE_DRAW;
    } else if (kind == kToolText) {
        current_param_.pen.setWidth(kTextSizes[index - 1]);
        current_param_.font.setPixelSize(kTextSizes[index - 1]);
        current_param_.drawMode = CODE_TEXT;
    } else {
        current_param_.pen.setWidth(kEraserWidths[index - 1]);
        current_param_.drawMode = CODE_ERASER;
    }
    current_param_.toolKind = kind;
    // The whole current set is kept, not just the size, so colour, font and fill flag go into the
    // tool's copy too.
    ToolParam(kind) = current_param_;
}

// Returns false for an index outside 1 to 6, before anything has changed, so the caller can skip
// the emit.
bool ToolBarWidget::ApplyShapeChoice(int index)
{
    // The line and the right triangle keep the fill flag of the shape before.
    switch (index) {
        case 1:
            current_param_.solid = false;
            current_param_.drawMode = CODE_RECTANGLE;
            break;
        case 2:
            current_param_.drawMode = CODE_LINE;
            break;
        case 3:
            current_param_.solid = false;
            current_param_.drawMode = CODE_ELLIPSE;
            break;
        case 4:
            current_param_.solid = true;
            current_param_.drawMode = CODE_RECTANGLE;
            break;
        case 5:
            current_param_.solid = true;
            current_param_.drawMode = CODE_ELLIPSE;
            break;
        case 6:
            current_param_.drawMode = CODE_RIGHT_TRIANGLE;
            break;
        default:
            return false;
    }
    current_param_.toolKind = kToolShape;
    // The current pen may still have the width of another tool, such as 40 from the eraser, so
    // shapes set their own.
    current_param_.pen.setWidth(kShapePenWidth);
    shape_param_ = current_param_;
    return true;
}

void ToolBarWidget::OnSuspendChangedIndex(int type, int index)
{
    switch (type) {
        case kToolPen:
        case kToolText:
        case kToolEraser:
            if (!IsSizeIndex(index))
                return;
            ApplySizeChoice(type, index);
            break;
        case kToolShape:
            if (!ApplyShapeChoice(index))
                return;
            break;
        case kToolColor:
            if (index < 1 || index > kColourCount)
                return;
            SetColor(PickerColour(index));
            OnSuspendColorChanged(type, index);
            // Returns instead of breaking because SetColor has already emitted; the emit below
            // would send the same settings twice.
            return;
        default:
            return;
    }
    emit sigDrawPenParamChanged(current_param_);
}

void ToolBarWidget::SetColor(const QColor& color)
{
    current_param_.pen.setColor(color);
    // Only the kind becomes colour; drawMode is untouched, so the tool in use goes on drawing. The
    // kind tells OnDrawPenParamChanged to copy the colour to the other tools.
    current_param_.toolKind = kToolColor;
    emit sigDrawPenParamChanged(current_param_);
}

// Only the six colours have a picture; another index keeps the button as is.
void ToolBarWidget::OnSuspendColorChanged(int type, int index)
{
    if (type != kToolColor || index < 1 || index > kColourCount)
        return;
    // Uses image_dir_ and button_style_, which the setters can change, rather than the fixed
    // folder of ImagePath. Index 3 gives "/color3.png" below that folder.
    const QString folder = skins_dir_ + image_dir_;
    color_button_->setStyleSheet(FillStyleSheet(
        button_style_, {folder + QStringLiteral("/color%1.png").arg(index), folder + "/color_disable.png"}));
}

// Stores the settings even without a board, but then stops: cursor, shape mode and the copying of
// a colour to the tools need a paint area.
void ToolBarWidget::OnDrawPenParamChanged(DrawPenParam param)
{
    current_param_ = param;
    if (!paint_area_)
        return;
    switch (current_param_.toolKind) {
        case kToolPen:
        case kToolEraser:
            SetCursorByWidth(current_param_.pen.width());
            paint_area_->SetShapeMode(false);
            break;
        case kToolText:
            SetCanvasCursor(QCursor(Qt::CrossCursor));
            paint_area_->SetShapeMode(false);
            break;
        case kToolShape:
            SetCanvasCursor(QCursor(Qt::CrossCursor));
            paint_area_->SetShapeMode(true);
            break;
        case kToolColor: {
            // The eraser keeps its own colour.
            const QColor colour = current_param_.pen.color();
            pen_param_.pen.setColor(colour);
            text_param_.pen.setColor(colour);
            shape_param_.pen.setColor(colour);
            break;
        }
        default:
            break;
    }
    paint_area_->SetDrawPenParam(current_param_);
}

void ToolBarWidget::SetCanvasCursor(const QCursor& cursor)
{
    if (PaintWidget* layer = paint_area_ ? paint_area_->GetPaintWidget() : nullptr)
        layer->setCursor(cursor);
}

// A missing picture gives the cross cursor rather than an invisible one.
void ToolBarWidget::SetCursorByWidth(int width)
{
    if (width == 0) {
        SetCanvasCursor(QCursor(Qt::CrossCursor));
        return;
    }
    // Pictures are named after the width, so width 8 loads 8.png. That is still a nib with its hot
    // spot at (0, 15), while 15 loads an eraser picture centred on the pointer.
    const QPixmap picture(GetApplicationDirPath() +
                          QStringLiteral("/skins/default/MouseShape/%1.png").arg(width));
    if (picture.isNull()) {
        SetCanvasCursor(QCursor(Qt::CrossCursor));
        return;
    }
    if (width > kNibCursorMaxWidth)
        SetCanvasCursor(QCursor(picture, picture.width() / 2, picture.height() / 2));
    else
        SetCanvasCursor(QCursor(picture, kNibHotX, kNibHotY));
}

// Called when the text box is to open at a new place. What was typed in the old box is written at
// the old anchor, so this must happen before text_anchor_ is overwritten. point is kept as the
// position on the board; gpoint places the box window.
void ToolBarWidget::OnTextEditWindowMove(QPoint point, QPoint gpoint)
{
    if (text_dialog_ && paint_area_) {
        const QString text = text_dialog_->GetText();
        if (!text.isEmpty()) {
            const int height = text_dialog_->GetBoxHeight();
            // The range covers the old box: an anchor at y 120 and a box 40 high give 120 to 160.
            paint_area_->SetCurrentDrawYRange(text_anchor_.y(), text_anchor_.y() + height);
            paint_area_->AddTextDraw(
                text, QRectF(text_anchor_.x(), text_anchor_.y(), text_dialog_->GetBoxWidth(), height),
                text_param_);
            emit SigDrawText();
        }
    }
    text_anchor_ = point;
    DropTextDialog();
    OpenTextDialog(point, gpoint);
}

void ToolBarWidget::OpenTextDialog(QPoint point, QPoint gpoint)
{
    text_dialog_ = new PaintTextDialog(this, text_param_.pen.color());
    text_dialog_->show();
    if (paint_area_)
        text_param_.textWidthLimit = paint_area_->GetDrawWidth() - point.x();
    text_dialog_->move(gpoint);
    text_dialog_->activateWindow();
    text_dialog_->setFocusPolicy(Qt::StrongFocus);
    text_dialog_->SetTextParam(text_param_);
}

// deleteLater puts the deletion off until control is back in the event loop, so a handler of the
// box still running is not cut off. The pointer is cleared at once, so later tests see no box.
void ToolBarWidget::DropTextDialog()
{
    if (!text_dialog_)
        return;
    text_dialog_->close();
    text_dialog_->deleteLater();
    text_dialog_ = nullptr;
}

// Writes the typed text to the board and closes the box. An empty text draws nothing and sends no
// SigDrawText, but the box is dropped in every case.
void ToolBarWidget::CommitText()
{
    if (text_dialog_ && paint_area_) {
        const QString text = text_dialog_->GetText();
        if (!text.isEmpty()) {
            paint_area_->AddTextDraw(text,
                                     QRectF(text_anchor_.x(), text_anchor_.y(), text_dialog_->GetBoxWidth(),
                                            text_dialog_->GetBoxHeight()),
                                     text_param_);
            paint_area_->RenderDrawBoard();
            emit SigDrawText();
        }
    }
    DropTextDialog();
}

void ToolBarWidget::OnClearScreen()
{
    if (paint_area_)
        paint_area_->ClearAllDraw();
}

void ToolBarWidget::OnHandWriteClicked() {}

// Placed from the bar's top left corner rather than from the button, with the same offset as the
// pickers.
void ToolBarWidget::OnShowCourseware()
{
    if (!courseware_list_)
        return;
    const QPoint global = mapToGlobal(QPoint(0, 0));
    courseware_list_->move(global.x() - courseware_list_->width(), global.y() + kPickerOffset);
    courseware_list_->raise();
    courseware_list_->show();
}

void ToolBarWidget::OnOpenCourseware(QString cid)
{
    if (courseware_list_)
        courseware_list_->hide();
    emit sigCourseId(cid);
}

void ToolBarWidget::SetToolsEnabled(bool enable)
{
    // The casts give the list one element type, which the braces need because the members are of
    // different button classes. Upload button and pen pad box are left as they are.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(courseware_button_), static_cast<QAbstractButton*>(clear_button_),
          static_cast<QAbstractButton*>(tool_buttons_[kToolPen]),
          static_cast<QAbstractButton*>(tool_buttons_[kToolText]),
          static_cast<QAbstractButton*>(tool_buttons_[kToolShape]),
          static_cast<QAbstractButton*>(tool_buttons_[kToolEraser]),
          static_cast<QAbstractButton*>(color_button_), static_cast<QAbstractButton*>(delay_button_)})
        button->setEnabled(enable);
    // Opposite to the rest: the speaker can be requested only while the tools are off.
    speaker_button_->setEnabled(!enable);
    SetAllowDrawEnabled(enable);
}

void ToolBarWidget::SetAllowDrawEnabled(bool enable)
{
    // A style sheet has one picture for the disabled state, so it is chosen from the check state
    // at the time of the call. If the check changes while the box is disabled, another call is
    // needed to update the picture.
    const char* disabled = allow_draw_box_->isChecked() ? "allowdraw_check_disable.png" : "allowdraw0.png";
    allow_draw_box_->setStyleSheet(FillStyleSheet(
        QSS_CHECKBOX_TOOL_DARK, {kBarWidth, kSmallHeight, ImagePath(QStringLiteral("allowdraw_uncheck.png")),
                                 ImagePath(QStringLiteral("allowdraw_check.png")), ImagePath(disabled)}));
    allow_draw_box_->setEnabled(enable);
}

void ToolBarWidget::SetHandWriteConnected(bool connected)
{
    const QString image = ImagePath(connected ? QStringLiteral("hand_write_check.png")
                                              : QStringLiteral("hand_write_uncheck.png"));
    pen_pad_box_->setStyleSheet(FillStyleSheet(
        QSS_CHECKBOX_TOOL_DARK,
        {kBarWidth, kSmallHeight, image, image, ImagePath(QStringLiteral("hand_write0.png"))}));
    // setChecked does not emit clicked, so sigHandWriteState is not sent; listeners hear of the
    // connection through the signal below.
    pen_pad_box_->setChecked(connected);
    emit SigHandWriteConnectState(connected);
}

// A width below 1 draws nothing sensible and is ignored.
void ToolBarWidget::SetToolWidth(int kind, int width)
{
    if (width < 1)
        return;
    // Set for every kind. Pen, text and eraser also become current and keep the width; any other
    // kind changes only the current pen, and its kept settings stay. The buttons' check marks are
    // not touched.
    current_param_.pen.setWidth(width);
    if (kind == kToolPen) {
        current_param_.toolKind = kToolPen;
        current_param_.drawMode = CODE_DRAW;
        pen_param_ = current_param_;
    } else if (kind == kToolText) {
        current_param_.toolKind = kToolText;
        current_param_.drawMode = CODE_TEXT;
        current_param_.font.setPixelSize(width);
        text_param_ = current_param_;
    } else if (kind == kToolEraser) {
        current_param_.toolKind = kToolEraser;
        current_param_.drawMode = CODE_ERASER;
        eraser_param_ = current_param_;
    }
    emit sigDrawPenParamChanged(current_param_);
}

QPushButton* ToolBarWidget::GetButton(ToolBarItem item) const
{
    switch (item) {
        case kItemColor:
            return color_button_;
        case kItemClear:
            return clear_button_;
        case kItemDelay:
            return delay_button_;
        case kItemRequestSpeaker:
            return speaker_button_;
        default:
            return nullptr;
    }
}

QCheckBox* ToolBarWidget::GetCheckBox(ToolBarItem item) const
{
    if (item == kItemPenPad)
        return pen_pad_box_;
    if (item == kItemAllowDraw)
        return allow_draw_box_;
    return nullptr;
}

QRadioButton* ToolBarWidget::GetToolButton(ToolBarItem item) const
{
    // The item key is used directly as an index, so kItemPen to kItemEraser must stay equal to the
    // places of the tools in tool_buttons_.
    return item >= kItemPen && item <= kItemEraser ? tool_buttons_[item] : nullptr;
}

SuspendsionWidget* ToolBarWidget::GetSuspendWidget(ToolKind kind) const
{
    return kind >= 0 && kind < kPickerCount ? pickers_[kind].get() : nullptr;
}

PaintTextDialog* ToolBarWidget::GetTextDialog() const
{
    return text_dialog_;
}

// Relative to the skins directory, with a leading slash and none at the end. The colour button is
// not restyled here; the new folder shows from the next colour choice on.
void ToolBarWidget::SetImageDir(QString dir)
{
    image_dir_ = std::move(dir);
}

void ToolBarWidget::SetButtonStyle(QString style)
{
    button_style_ = std::move(style);
}

// With a null object nothing holds the press, so the list and all the pickers are hidden. The text
// box is not one of these popups and stays open.
void ToolBarWidget::HidePopups(QObject* pressed)
{
    if (courseware_list_ && !HoldsPress(courseware_list_, pressed))
        courseware_list_->hide();
    for (auto& picker : pickers_)
        if (picker && !HoldsPress(picker.get(), pressed))
            picker->hide();
}

// A press lands on a widget or, first, on the window it shows in; the
// popups' own windows (the list's page is one) count as theirs.
bool ToolBarWidget::HoldsPress(const QWidget* popup, QObject* pressed)
{
    QWidget* widget = qobject_cast<QWidget*>(pressed);
    if (!widget) {
        if (auto* window = qobject_cast<QWindow*>(pressed)) {
            const QList<QWidget*> inside = popup->findChildren<QWidget*>();
            if (popup->windowHandle() == window)
                return true;
            return std::any_of(inside.begin(), inside.end(),
                               [window](const QWidget* child) { return child->windowHandle() == window; });
        }
        return false;
    }
    // Walks up the parents, so a press on a button deep inside a popup counts as inside it.
    for (; widget; widget = widget->parentWidget())
        if (widget == popup)
            return true;
    return false;
}

// Any press in the program closes the open pickers and the courseware list,
// except the one it lands in; the press itself goes on.
bool ToolBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        HidePopups(watched);
    return Widget::eventFilter(watched, event);
}

}  // namespace velqo
