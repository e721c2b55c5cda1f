/*
 * Builds a row of picture buttons and reports which one was clicked by its index. Each page's
 * InitializeWindow joins its folder with its list of file names and hands the paths to
 * InitButtons, which makes the buttons and numbers them in list order. A click reaches
 * OnButtonClicked through the button group and leaves as SigButtonClicked. The folder is put
 * together along the class chain, each GetSkinsDirPath adding its part to the one above.
 */
#include "mirolan/classroom/widgets/sticker_toolbar_widget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace velqo {
namespace {

const char kStickerFolder[] = "/default/VideoSticker";
const char kItemStyle[] =
    "QToolButton {border: none;border-radius: 5px;}QToolButton:hover {background-color: rgb(187, 185, "
    "184);border: 1px;}QToolButton:pressed, QToolButton:checked {background-color: rgb(187, 185, "
    "184);border: 1px;}";

// clang-format off
const char* const kStickerPictures[] = {"/item0204.png", "/bgseg.png", "/fu_zh_duzui.png", "/yazui.png",
                                        "/lorvenka.png", "/houzi.png", "/mood.png", "/gradient.png",
                                        "/yuguan.png"};
// The place in a list is the index listeners receive: here 0 is /fu_lm_koreaheart.png and 5 is
// /ssd_thread_thumb.png. Reordering a list changes what an index stands for.
const char* const kGesturePictures[] = {"/fu_lm_koreaheart.png", "/fu_zh_hezxiong.png", "/fu_ztt_live520.png",
                                        "/ssd_thread_cute.png", "/ssd_thread_six.png", "/ssd_thread_thumb.png"};
const char* const kFacePictures[] = {"/default.png", "/goddess.png", "/internet_celebrity.png", "/natural.png"};
// clang-format on

template <size_t N>
std::vector<QString> PicturePaths(const QString& folder, const char* const (&names)[N])
{
    std::vector<QString> paths;
    for (const char* name : names)
        paths.push_back(folder + QLatin1String(name));
    return paths;
}

}  // namespace

StickerToolbarWidget::StickerToolbarWidget(QWidget* parent) : Widget(parent) {}

StickerToolbarWidget::~StickerToolbarWidget() = default;

QString StickerToolbarWidget::GetSkinsDirPath()
{
    return Widget::GetSkinsDirPath() + QLatin1String(kStickerFolder);
}

QToolButton* StickerToolbarWidget::NewButton(const QString& picture)
{
    auto* button = new QToolButton(this);
    button->setCheckable(true);
    button->setIcon(QIcon(picture));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void StickerToolbarWidget::InitButtons(const std::vector<QString>& paths)
{
    // The close button doubles as the sign that the row is built; a second pass would append every
    // picture again.
    if (close_button_)
        return;
    auto* layout = new QHBoxLayout;
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setContentsMargins(2, 2, 0, 0);

    // The close picture lives in the sticker folder itself, whichever page
    // this is. The button keeps its own state and belongs to no group.
    close_button_ = NewButton(StickerToolbarWidget::GetSkinsDirPath() + QStringLiteral("/beauty_close.png"));
    layout->addWidget(close_button_);

    group_ = new QButtonGroup(this);
    connect(group_, &QButtonGroup::idClicked, this, &StickerToolbarWidget::OnButtonClicked);
    for (size_t i = 0; i < paths.size(); ++i) {
        QToolButton* button = NewButton(paths[i]);
        button->setStyleSheet(QLatin1String(kItemStyle));
        // The id equals the position in item_buttons_ and item_pictures_, which OnButtonClicked
        // relies on.
        group_->addButton(button, int(i));
        layout->addWidget(button);
        item_buttons_.push_back(button);
        item_pictures_.push_back(paths[i]);
    }
    setLayout(layout);
}

// The group is exclusive by default, so the clicked button is already the checked one here.
// Clicking it again leaves it on and emits again.
void StickerToolbarWidget::OnButtonClicked(int index)
{
    for (size_t i = 0; i < item_buttons_.size(); ++i) {
        if (int(i) != index)
            item_buttons_[i]->setChecked(false);
    }
    emit SigButtonClicked(index);
}

StickerWidget::StickerWidget(QWidget* parent) : StickerToolbarWidget(parent) {}

QString StickerWidget::GetSkinsDirPath()
{
    return StickerToolbarWidget::GetSkinsDirPath() + QStringLiteral("/sticker");
}

// The row exists only after this call; until then GetCloseButton returns null and the item lists
// are empty.
bool StickerWidget::InitializeWindow()
{
    InitButtons(PicturePaths(GetSkinsDirPath(), kStickerPictures));
    return true;
}

GestureWidget::GestureWidget(QWidget* parent) : StickerToolbarWidget(parent) {}

QString GestureWidget::GetSkinsDirPath()
{
    return StickerToolbarWidget::GetSkinsDirPath() + QStringLiteral("/gesture");
}

bool GestureWidget::InitializeWindow()
{
    InitButtons(PicturePaths(GetSkinsDirPath(), kGesturePictures));
    return true;
}

FaceWidget::FaceWidget(QWidget* parent) : StickerToolbarWidget(parent) {}

QString FaceWidget::GetSkinsDirPath()
{
    return StickerToolbarWidget::GetSkinsDirPath() + QStringLiteral("/face");
}

bool FaceWidget::InitializeWindow()
{
    // Four pictures, so the indexes run from 0 to 3.
    InitButtons(PicturePaths(GetSkinsDirPath(), kFacePictures));
    return true;
}

}  // namespace velqo
