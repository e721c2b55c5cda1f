/*
 * Builds a tool palette's row of radio buttons and turns each click into a signal. The constructor
 * keeps the kind, hands the companion to the base class and calls Build, which makes one exclusive
 * group for the tool variants and one for the colours. The kind decides the variant icons, the
 * size, the background and whether colours are shown. The two groups share one run of button
 * numbers without overlap, so a single slot serves both and PenChanged needs only the kind and the
 * number.
 */
#include "mirolan/legacy/suspend_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/constants/style_sheets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <array>
#include <vector>

namespace velqo {

namespace {

constexpr int kEraserWidth = 116;
constexpr int kPaletteWidth = 326;
constexpr int kPaletteHeight = 35;

using IconPair = const QString*;

// The three variant icons of a kind; any kind but pen, text and shapes has
// the eraser's.
std::array<IconPair, 3> ToolIcons(int kind)
{
    const ToolIconTable& icons = TOOL_ICON_TABLE;
    switch (kind) {
        case SuspendWidget::kPen:
            return {icons.pen1, icons.pen2, icons.pen3};
        case SuspendWidget::kText:
            return {icons.text1, icons.text2, icons.text3};
        case SuspendWidget::kShapes:
            return {icons.rectangle, icons.line, icons.circle};
        default:
            return {icons.eraser1, icons.eraser2, icons.eraser3};
    }
}

QString PaletteStyle(const QString& skins, const char* background)
{
    return QStringLiteral("QDialog#suspendchild{background-color: white;border-image: url(%1);border:none;}")
        .arg(skins + QLatin1String(background));
}

}  // namespace

SuspendWidget::SuspendWidget(int kind, QWidget* companion, QDialog* parent)
    : BroadSideWidget(parent), kind_(kind)
{
    SetWidget(companion);
    Build();
}

void SuspendWidget::Build()
{
    setObjectName(QStringLiteral("suspendchild"));
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    auto* layout = new QHBoxLayout;
    tool_group_ = new QButtonGroup(this);
    colour_group_ = new QButtonGroup(this);
    tool_group_->setExclusive(true);
    colour_group_->setExclusive(true);

    // icons must point at two image paths or more: [0] is the plain image and [1] the selected
    // one. The button becomes a child of the palette at once, so it belongs to the palette even if
    // no layout ever takes it.
    auto make_button = [this, &skins](IconPair icons, QButtonGroup* group, int number) {
        auto* button = new QRadioButton(this);
        // Hovering shows the selected image, as a preview of the choice.
        button->setStyleSheet(QSS_RADIOBUTTON_20PX.arg(skins + icons[0], skins + icons[1], skins + icons[1]));
        group->addButton(button, number);
        return button;
    };
    const std::array<IconPair, 3> tools = ToolIcons(kind_);
    QRadioButton* first_tool = nullptr;
    for (int i = 0; i < 3; ++i) {
        QRadioButton* button = make_button(tools[i], tool_group_, i + 1);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        if (i == 0)
            first_tool = button;
    }
    const ToolIconTable& icons = TOOL_ICON_TABLE;
    const IconPair colours[] = {icons.red, icons.blue, icons.green, icons.yellow, icons.black, icons.white};
    std::vector<QRadioButton*> colour_buttons;
    // Colours are numbered from 4 because the variants hold 1 to 3: red at i = 0 becomes 4 and
    // white at i = 5 becomes 9. Changing the order of the icons changes the meaning of the
    // reported numbers.
    for (int i = 0; i < 6; ++i)
        colour_buttons.push_back(make_button(colours[i], colour_group_, i + 4));

    // The eraser's colour buttons are never added to the layout, so without hide() they would
    // appear unplaced in the palette's corner. Their group is not connected either, which leaves 1
    // to 3 as the only numbers its clicks report.
    if (kind_ == kEraser) {
        setFixedSize(kEraserWidth, kPaletteHeight);
        setStyleSheet(PaletteStyle(skins, "/default/ClassRoom/earse-bg.png"));
        connect(tool_group_, &QButtonGroup::idClicked, this, &SuspendWidget::OnButtonsClicked);
        // The eraser has no colours: its colour buttons stay out of sight.
        for (QRadioButton* button : colour_buttons)
            button->hide();
    } else {
        auto* separator = new QLabel(this);
        separator->setFixedSize(1, 25);
        separator->setStyleSheet(QStringLiteral("background-color: white;"));
        layout->addWidget(separator);
        layout->addSpacing(8);
        for (QRadioButton* button : colour_buttons)
            layout->addWidget(button, 0, Qt::AlignVCenter);
        setFixedSize(kPaletteWidth, kPaletteHeight);
        setStyleSheet(PaletteStyle(skins, "/default/ClassRoom/bg.png"));
        connect(tool_group_, &QButtonGroup::idClicked, this, &SuspendWidget::OnButtonsClicked);
        connect(colour_group_, &QButtonGroup::idClicked, this, &SuspendWidget::OnButtonsClicked);
    }
    layout->setContentsMargins(25, 4, 12, 0);
    setLayout(layout);
    // setChecked does not raise idClicked, so these starting choices, variant 1 and black (index
    // 4, number 8), are not reported through PenChanged.
    first_tool->setChecked(true);
    colour_buttons[4]->setChecked(true);
}

void SuspendWidget::OnButtonsClicked(int index)
{
    emit PenChanged(kind_, index);
}

}  // namespace velqo
