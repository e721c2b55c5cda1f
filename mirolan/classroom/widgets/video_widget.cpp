#include "mirolan/classroom/widgets/video_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/label.h"
#include "mirolan/classroom/widgets/restyle.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace velqo {
namespace {

const char kSurfaceStyle[] =
    "QLabel {  background-repeat:no-repeat;  background-position:center;  border:none;}";
const char kFrameStyle[] =
    "QFrame {  background-repeat:no-repeat;  background-position:center;  border:none;}";
const char kSurfaceColor[] = "QLabel {  background-color:%1;}";
const char kFrameColor[] = "QFrame {  background-color:%1;}";
const char kSurfaceImage[] = "QLabel {  background-image:url(%1);}";
const char kFrameImage[] = "QFrame {  background-image:url(%1);}";
const QPoint kLogoOffset(7, 7);

}  // namespace

VideoWidget::VideoWidget(QWidget* parent) : QFrame(parent)
{
    render_surface_ = new Label(this);
    render_surface_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    render_surface_->setAttribute(Qt::WA_NativeWindow);
    render_surface_->hide();
    ApplyStyles();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(render_surface_, 1);
    connect(render_surface_, &Label::clicked, this, &VideoWidget::SigClicked);

    // The logo is a native child stacked above the native video surface: a
    // window of its own would float apart from the tile when the classroom
    // moves, and shows as a black box where no compositor runs.
    logo_ = new QLabel(this);
    logo_->setAttribute(Qt::WA_TranslucentBackground);
    logo_->setAttribute(Qt::WA_NativeWindow);
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap logo(UiDirectoryManager()->GetSkinsDirPath() +
                       QStringLiteral("/default/ClassRoom/classroom_v2/video_logo.png"));
    logo_->setPixmap(logo);
    logo_->setFixedSize(logo.size());
}

VideoWidget::~VideoWidget()
{
    delete logo_;
}

void VideoWidget::ApplyStyles()
{
    // One colour rule and one picture rule after the base: a new colour or
    // picture replaces the old one instead of growing the sheet.
    QString surface = QLatin1String(kSurfaceStyle);
    QString frame = QLatin1String(kFrameStyle);
    if (has_color_) {
        surface += QString::fromLatin1(kSurfaceColor).arg(color_);
        frame += QString::fromLatin1(kFrameColor).arg(color_);
    }
    if (has_image_) {
        surface += QString::fromLatin1(kSurfaceImage).arg(image_);
        frame += QString::fromLatin1(kFrameImage).arg(image_);
    }
    Restyle(render_surface_, surface);
    Restyle(this, frame);
}

WId VideoWidget::GetWindowId()
{
    return render_surface_->winId();
}

void VideoWidget::SetBackgroundColor(const QString& color)
{
    color_ = color;
    has_color_ = true;
    ApplyStyles();
}

void VideoWidget::SetBackgroundImage(const QString& path)
{
    image_ = path;
    has_image_ = true;
    ApplyStyles();
}

void VideoWidget::SetVideoVisible(bool visible)
{
    render_surface_->setVisible(visible);
}

void VideoWidget::SetVideoState(int) {}

Label* VideoWidget::GetVideoLabel()
{
    return render_surface_;
}

void VideoWidget::ShowVideo() {}

void VideoWidget::HideVideo() {}

void VideoWidget::OnWindowState(Qt::WindowStates) {}

void VideoWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    logo_->move(kLogoOffset);
    logo_->show();
    logo_->raise();
}

void VideoWidget::hideEvent(QHideEvent* event)
{
    // The logo window goes with the surface (a hidden panel or a removed
    // tile leaves no logo floating over the window).
    logo_->hide();
    QFrame::hideEvent(event);
}

}  // namespace velqo
