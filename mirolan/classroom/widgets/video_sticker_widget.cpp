/*
 * Builds a frameless panel in which a row of tab buttons selects one of three stacked item pages.
 * The constructor creates nothing; InitializeWindow() has to run before the panel is of use. A tab
 * click passes through a signal mapper, which turns it into an index for OnTurnPage(), and that
 * method updates the buttons and the visible page together. Item clicks from the pages end in
 * three handlers with empty bodies.
 */
#include "mirolan/classroom/widgets/video_sticker_widget.h"

#include "libuiparts/compositor_probe.h"
#include "libuiparts/image_tool_button.h"
#include "mirolan/classroom/widgets/sticker_toolbar_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QSignalMapper>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>

namespace velqo {
namespace {

const char kStickerFolder[] = "/default/VideoSticker";
// Each name is the stem of its tab's picture files, such as sticker_normal.png. The order must
// match the add_page() calls below, because tab i opens page i.
const char* const kTabNames[] = {"sticker", "expression", "face"};
constexpr int kTabSpacing = 10;

}  // namespace

VideoStickerWidget::VideoStickerWidget(QWidget* parent) : Widget(parent) {}

VideoStickerWidget::~VideoStickerWidget()
{
    // A QPixmap is not a QObject, so no parent deletes it; if the panel was never initialised this
    // deletes null, which does nothing.
    delete background_;
}

QString VideoStickerWidget::GetSkinsDirPath()
{
    return Widget::GetSkinsDirPath() + QLatin1String(kStickerFolder);
}

bool VideoStickerWidget::InitializeWindow()
{
    // pages_ doubles as the "already built" mark, so a repeated call succeeds without adding a
    // second set of tabs.
    if (pages_)
        return true;
    CompositorProbe::SetTranslucentBackground(this);
    // Changing the window flags hides a widget that is already visible, so show the panel after
    // this call.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Of the 62 pixels in height the tab bar takes 26, which leaves 36 for the pages.
    setFixedSize(kWidth, kHeight);
    const QString folder = GetSkinsDirPath();
    background_ = new QPixmap(folder + QStringLiteral("/bk.png"));

    auto* tab_bar = new QFrame(this);
    tab_bar->setFixedHeight(kTabBarHeight);
    auto* tab_layout = new QHBoxLayout(tab_bar);
    tab_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tab_layout->setContentsMargins(10, 7, 0, 0);
    // clicked does not say which tab was pressed; the mapper adds the index registered for the
    // sender.
    auto* mapper = new QSignalMapper(this);
    connect(mapper, &QSignalMapper::mappedInt, this, &VideoStickerWidget::OnTurnPage);
    for (int i = 0; i < int(std::size(kTabNames)); ++i) {
        const QString name = QLatin1String(kTabNames[i]);
        auto* tab = new StarRatingButton(folder + QStringLiteral("/%1_normal.png").arg(name),
                                         folder + QStringLiteral("/%1_hover.png").arg(name),
                                         folder + QStringLiteral("/%1_pressed.png").arg(name), tab_bar);
        tab->setCursor(Qt::PointingHandCursor);
        tab_buttons_.push_back(tab);
        tab_layout->addWidget(tab);
        tab_layout->addSpacing(kTabSpacing);
        connect(tab, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(tab, i);
    }

    pages_ = new QStackedWidget(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    // The stack takes ownership of each page and numbers the pages in the order they are added.
    auto add_page = [this](StickerToolbarWidget* page, void (VideoStickerWidget::*handler)(int)) {
        page->InitializeWindow();
        connect(page, &StickerToolbarWidget::SigButtonClicked, this, handler);
        pages_->addWidget(page);
    };
    add_page(new StickerWidget, &VideoStickerWidget::OnStickerButtonClicked);
    add_page(new GestureWidget, &VideoStickerWidget::OnGestureButtonClicked);
    add_page(new FaceWidget, &VideoStickerWidget::OnFaceButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tab_bar);
    layout->addWidget(pages_);
    // Must come last, since it needs both the filled tab list and the pages.
    OnTurnPage(0);
    return true;
}

// Presses the matching tab and releases the others. An index outside the list, such as 5, releases
// all the tabs and leaves the page unchanged; before InitializeWindow() the list is empty, so
// pages_ is not touched.
void VideoStickerWidget::OnTurnPage(int index)
{
    for (int i = 0; i < int(tab_buttons_.size()); ++i) {
        const bool current = i == index;
        tab_buttons_[i]->SetMousePress(current);
        if (current)
            pages_->setCurrentIndex(i);
    }
}

void VideoStickerWidget::OnStickerButtonClicked(int) {}

void VideoStickerWidget::OnGestureButtonClicked(int) {}

void VideoStickerWidget::OnFaceButtonClicked(int) {}

void VideoStickerWidget::paintEvent(QPaintEvent*)
{
    // Nothing is drawn before InitializeWindow() or when the picture could not be loaded.
    if (!background_ || background_->isNull())
        return;
    QPainter painter(this);
    // The picture is scaled to the whole panel, whatever its own size.
    painter.drawPixmap(rect(), *background_);
}

}  // namespace velqo
