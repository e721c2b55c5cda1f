#include "mirolan/window/course_widget.h"

#include "mirolan/window/course_web_widget.h"

#include "mirolan/classroom/widgets/shadow_frame.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/compositor_probe.h"
#include "libcomms/url_configurator.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace velqo {

namespace {

constexpr Qt::WindowFlags kPopupFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

}  // namespace

CourseWidget::CourseWidget(QWidget* parent) : QDialog(parent)
{
    InitializeWidget();
}

CourseWidget::~CourseWidget() = default;

QString CourseWidget::PageAddress()
{
    const std::string configured = (*UrlConfigurator::GetInstance())[UrlConfigurator::client_courseware_page];
    return QString::fromStdString(configured) +
           QStringLiteral("token=%1&isFirst=false&device=pc&upload=true")
               .arg(QString::fromStdString(UserManager::GetInstance()->GetToken()));
}

void CourseWidget::InitializeWidget()
{
    setWindowFlags(kPopupFlags);
    CompositorProbe::SetTranslucentBackground(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);

    course_web_widget_ = new CourseWebWidget(this, PageAddress());
    course_web_widget_->setWindowFlags(kPopupFlags);
    course_web_widget_->setContentsMargins(0, 0, 0, 0);
    course_web_widget_->resize(kPageWidth, kPageHeight);
    course_web_widget_->hide();

    shadow_frame_ = new ShadowFrame(this);
    shadow_frame_->SetImagePath(DirectoryManagerImpl().GetSkinsDirPath() +
                                QStringLiteral("/default/ClassRoom/classroom_v2/") +
                                QStringLiteral("courseware_widget_background.png"));
    shadow_frame_->SetNinePatchPoints(QPoint(210, 80), QPoint(211, 81));
    shadow_frame_->setFixedWidth(kWidth);
    shadow_frame_->setMinimumHeight(kMinimumHeight);
    shadow_frame_->setMouseTracking(false);
    shadow_frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shadow_frame_);

    setMouseTracking(false);
    setStyleSheet(QStringLiteral("background:none;border-radius:4px;"));
    connect(course_web_widget_, &CourseWebWidget::sigCourseId, this, &CourseWidget::sigCourseId);
}

void CourseWidget::OnReloadPage()
{
    course_web_widget_->reload();
}

void CourseWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowPage();
    // A window manager stacks a window mapped later above one mapped
    // earlier, and the card is mapped only after this returns: the page,
    // a window of its own, is put over it again once the card is on the
    // screen. Without this the card covers the page (and, taking no input,
    // lets clicks through to the window below).
    if (QWindow* card = windowHandle())
        card->installEventFilter(this);
}

bool CourseWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() &&
        isVisible())
        ShowPage();
    return QDialog::eventFilter(watched, event);
}

void CourseWidget::ShowPage()
{
    course_web_widget_->move(mapToGlobal(QPoint(0, 0)) + QPoint(kPageOffset, kPageOffset));
    // The page belongs to the window the card belongs to, as the card does:
    // a window manager keeps a full-screen lesson window's own windows
    // above it, but not the windows of those windows.
    QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    course_web_widget_->winId();
    if (QWindow* page = course_web_widget_->windowHandle())
        page->setTransientParent(owner->windowHandle() ? owner->windowHandle() : windowHandle());
    course_web_widget_->show();
    course_web_widget_->raise();
}

void CourseWidget::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    course_web_widget_->hide();
}

void InstallCoursewareListFactory()
{
    ToolBarWidget::SetCoursewareListFactory([](QWidget* parent) { return new CourseWidget(parent); });
}

}  // namespace velqo
