/*
 * Builds a strip of radio buttons for one tool kind and reports the chosen id along with that
 * kind. The constructor stores the kind and the skins folder, then InitUI picks the matching
 * button group, fills it from a fixed table, checks the starting choice and fits the strip to the
 * number of buttons. Clicks go from the group to OnButtonsClicked and out as sigIndexChanged. The
 * two free functions paint a nine-patch picture as a widget's background; InitUI uses the first
 * for its own frame.
 */
#include "mirolan/classroom/widgets/suspendsion_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/compositor_probe.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/hand_cursor_controls.h"
#include "libuiparts/nine_patch_manager.h"
#include "mirolan/board/draw_pen_param.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <iterator>

namespace velqo {
namespace {

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";

// The id is what the group and sigIndexChanged carry; the image is a file name inside
// kImageFolder.
struct Choice {
    int id;
    const char* image;
};

// Left to right as laid out. The shapes' right triangle (id 6) belongs to
// the group and starts checked, but is never shown: the picker opens with
// none of its visible shapes checked.
// clang-format off
const Choice kSizeChoices[] = {{1, "pen3.png"}, {2, "pen2.png"}, {3, "pen1.png"}};
const Choice kTextChoices[] = {{1, "text3.png"}, {2, "text2.png"}, {3, "text1.png"}};
// Ids do not follow the position: the second button from the left, rect_solid.png, has id 4.
const Choice kShapeChoices[] = {{1, "rect.png"}, {4, "rect_solid.png"}, {2, "line.png"},
                                {3, "fillpse.png"}, {5, "fillpse_solid.png"}};
const Choice kColourChoices[] = {{1, "color_red.png"}, {2, "color_blue.png"}, {3, "color_green.png"},
                                 {4, "color_yellow.png"}, {5, "color_black.png"}, {6, "color_white.png"}};
// clang-format on
const char kHiddenShapeImage[] = "triangle3.png";
constexpr int kHiddenShapeId = 6;
// These are ids, not positions: 3 is the rightmost size button, 5 is color_black.png. Each must
// occur in its table, since InitUI uses the button found without a null test.
constexpr int kSizeStartId = 3;
constexpr int kColourStartId = 5;

int PickerWidth(int buttons)
{
    return buttons * SuspendsionWidget::kButtonSide + SuspendsionWidget::kRightMargin;
}

}  // namespace

SuspendsionWidget::SuspendsionWidget(int kind, QWidget* companion, QDialog* parent)
    : BroadSideWidget(parent), kind_(kind), skins_dir_(UiDirectoryManager()->GetSkinsDirPath())
{
    // InitUI comes last of the three and reads kind_ and skins_dir_, both set in the initializer
    // list.
    RegisterDrawPenParam();
    SetWidget(companion);
    InitUI();
}

// Both groups exist for every kind once InitUI has made them, but only the one returned here gets
// buttons. An unknown kind has none and yields null.
QButtonGroup* SuspendsionWidget::GetChoiceGroup() const
{
    if (kind_ == kToolPen || kind_ == kToolText || kind_ == kToolEraser)
        return size_group_;
    if (kind_ == kToolShape || kind_ == kToolColor)
        return choice_group_;
    return nullptr;
}

// Null for an unknown kind or an id outside the group. For shapes, id 6 returns the hidden button.
QRadioButton* SuspendsionWidget::GetChoiceButton(int id) const
{
    QButtonGroup* group = GetChoiceGroup();
    return group ? qobject_cast<QRadioButton*>(group->button(id)) : nullptr;
}

void SuspendsionWidget::OnButtonsClicked(int index)
{
    emit sigIndexChanged(kind_, index);
}

QString SuspendsionWidget::ImagePath(const QString& name) const
{
    return skins_dir_ + QLatin1String(kImageFolder) + name;
}

// Needs frame_ and frame_layout_ in place: the button becomes a child of the frame and is appended
// at the right end, so table order is screen order.
void SuspendsionWidget::AddChoice(QButtonGroup* group, int id, const QString& image, bool centred)
{
    auto* button = new HandCursorRadioButton(frame_);
    button->setFixedSize(button_width_, button_height_);
    button->setStyleSheet(
        FillStyleSheet(QSS_RADIOBUTTON_TOOL_DARK_ROUND, {button_width_, button_height_, ImagePath(image)}));
    group->addButton(button, id);
    if (centred)
        frame_layout_->addWidget(button, 0, Qt::AlignVCenter);
    else
        frame_layout_->addWidget(button);
}

void SuspendsionWidget::InitUI()
{
    setObjectName(QStringLiteral("suspendchild"));
    CompositorProbe::SetTranslucentBackground(this);
    frame_ = new QFrame(this);
    frame_layout_ = new QHBoxLayout(frame_);
    frame_layout_->setContentsMargins(0, 0, kRightMargin, 0);
    frame_layout_->setSpacing(0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frame_);
    size_group_ = new QButtonGroup(this);
    choice_group_ = new QButtonGroup(this);

    int buttons = 0;
    // Taking the row by reference to its array keeps its length, which differs between tables (3,
    // 5 or 6), for the count that sets the width.
    auto add_row = [&](QButtonGroup* group, const auto& row, bool centred) {
        for (const Choice& choice : row)
            AddChoice(group, choice.id, QString::fromLatin1(choice.image), centred);
        buttons = int(std::size(row));
    };
    // Has to follow the creation of both groups, or it would fetch a null pointer.
    QButtonGroup* group = GetChoiceGroup();
    switch (kind_) {
        case kToolPen:
        case kToolEraser:
            add_row(group, kSizeChoices, false);
            group->button(kSizeStartId)->setChecked(true);
            break;
        case kToolText:
            add_row(group, kTextChoices, false);
            group->button(kSizeStartId)->setChecked(true);
            break;
        case kToolShape: {
            add_row(group, kShapeChoices, true);
            auto* triangle = new HandCursorRadioButton(frame_);
            triangle->setFixedSize(button_width_, button_height_);
            triangle->setStyleSheet(FillStyleSheet(
                QSS_RADIOBUTTON_TOOL_DARK_ROUND,
                {button_width_, button_height_, ImagePath(QString::fromLatin1(kHiddenShapeImage))}));
            // Joins the group but not the layout or the count, so the strip is five buttons wide.
            // An exclusive group always keeps one button checked once it has one; this one fills
            // that place until a visible shape is clicked.
            group->addButton(triangle, kHiddenShapeId);
            triangle->setChecked(true);
            triangle->hide();
            break;
        }
        case kToolColor:
            add_row(group, kColourChoices, true);
            group->button(kColourStartId)->setChecked(true);
            break;
        default:
            // An unknown kind is an empty strip.
            break;
    }
    // Three sizes give 3 * kButtonSide + kRightMargin; an unknown kind leaves just the margin.
    const int width = PickerWidth(buttons);
    setFixedSize(width, button_height_);
    DrawFrameBackground(frame_, QPixmap(ImagePath(QStringLiteral("bg.png"))), width, button_height_);
    // idClicked is emitted for user clicks and not for setChecked, so the starting choice is not
    // announced.
    if (group)
        connect(group, &QButtonGroup::idClicked, this, &SuspendsionWidget::OnButtonsClicked);
}

// Renders the picture once for the given size and installs it as a palette brush. After a resize
// it has to be called again, as a brush repeats its picture and does not stretch it.
void DrawFrameBackground(QWidget* target, QPixmap source, int width, int height)
{
    if (!target)
        return;
    // A 60 by 48 picture is cut at (30, 24) and (40, 34). The second point lies within the picture
    // only from 20 pixels a side upwards.
    const QPoint first(source.width() / 2, source.height() / 2);
    const QPoint second(source.width() / 2 + 10, source.height() / 2 + 10);
    const QPixmap background = NinePatchManager::DrawNinePatch(QSize(width, height), first, second, source);
    QPalette palette = target->palette();
    palette.setBrush(QPalette::All, target->backgroundRole(), QBrush(background));
    target->setPalette(palette);
    // Without this a child widget would not paint the brush just set.
    target->setAutoFillBackground(true);
}

// Reads bg.png anew at each call; a null target is turned away in DrawFrameBackground.
void DrawDefaultBackground(QWidget* target, QSize size)
{
    const QString path =
        UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder) + QStringLiteral("bg.png");
    DrawFrameBackground(target, QPixmap(path), size.width(), size.height());
}

}  // namespace velqo
