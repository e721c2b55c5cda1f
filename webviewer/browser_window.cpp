/*
 * Lays out a fixed-size window with a title bar over a web page, and ends and restarts the client
 * around its lifetime. InitializeWindow picks the title bar and hands it to BuildWindow, which
 * ends the client before laying anything out. Signals from the title bar and the page then drive
 * the slots. The frame has to be set before the first show, as it is centred only then.
 */
#include "webviewer/browser_window.h"

#include "libuiparts/center_window.h"
#include "webviewer/client_control.h"
#include "webviewer/toolbar_widget.h"
#include "webviewer/web_browser_widget_ex.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace velqo {

namespace {

const int kMaxWidth = 1069;
const int kMaxHeight = 605;
const int kDelayShowMs = 2000;

}  // namespace

// Width and height are capped separately, without keeping proportions: 1920x1040 gives 1069x605,
// and 1024x768 gives 1024x605.
QSize BrowserWindowSize(const QSize& available)
{
    return QSize(qMin(available.width(), kMaxWidth), qMin(available.height(), kMaxHeight));
}

bool IsStudentUrl(const QString& url)
{
    return url.contains(QLatin1String("userType=student"), Qt::CaseSensitive);
}

BrowserWindow::BrowserWindow(const QString& url, QWidget* parent) : ShadowMoveWidget(parent), url_(url) {}

bool BrowserWindow::InitializeWindow()
{
    return BuildWindow(new ToolbarWidget(this));
}

void BrowserWindow::setDropShadowWindow(QWidget* frame)
{
    ShadowMoveWidget::setDropShadowWindow(frame);
    frame_ = frame;
}

bool BrowserWindow::BuildWindow(ToolbarWidget* toolbar)
{
    EndRunningClient();
    delete toolbar_;
    toolbar_ = toolbar;
    LayOut();
    return true;
}

void BrowserWindow::LayOut()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the limits themselves serve as the area, giving 1069x605.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(kMaxWidth, kMaxHeight);
    setFixedSize(BrowserWindowSize(available));

    delay_timer_ = new QTimer(this);
    connect(delay_timer_, &QTimer::timeout, this, &BrowserWindow::OnDelayShowTimeOut);

    toolbar_->InitializeWindow();
    toolbar_->setContentsMargins(0, 0, 0, 0);
    auto* bar_layout = new QVBoxLayout();
    bar_layout->addWidget(toolbar_, 0, Qt::AlignTop);

    page_ = new WebBrowserWidgetEx(url_);
    page_->setContentsMargins(0, -6, 0, 0);

    auto* layout = new QVBoxLayout();
    layout->addLayout(bar_layout, 0);
    layout->addWidget(page_, 4);
    setLayout(layout);

    connect(toolbar_, &ToolbarWidget::SigReloadWebPage, this, &BrowserWindow::OnReloadWebPage);
    connect(toolbar_, &ToolbarWidget::SigMinimizeWidget, this, &BrowserWindow::OnMinimizeWidget);
    connect(toolbar_, &ToolbarWidget::SigCloseWidget, this, &BrowserWindow::OnCloseWidget);
    connect(page_, &WebBrowserWidgetEx::SigRelogin, this, &BrowserWindow::OnCloseWidget);
}

void BrowserWindow::showEvent(QShowEvent* event)
{
    ShadowMoveWidget::showEvent(event);
    // A window that is maximised returns with first_show_ still true, so centring and the timer
    // wait for the next show that is not maximised.
    if (!first_show_ || isMaximized())
        return;
    // The timer would repeat; its slot deletes it, so the nudge happens once.
    if (delay_timer_)
        delay_timer_->start(kDelayShowMs);
    CenterWindow(this);
    if (frame_)
        CenterWindow(frame_);
    first_show_ = false;
}

void BrowserWindow::OnReloadWebPage()
{
    if (page_)
        page_->reload();
}

void BrowserWindow::OnMinimizeWidget()
{
    showMinimized();
}

void BrowserWindow::OnCloseWidget()
{
    // Requests queued before the loop ends still arrive: one client only.
    if (closing_)
        return;
    closing_ = true;
    StartClient();
    // This only tells the event loop to end and returns, so close() still runs.
    QApplication::exit(0);
    close();
}

void BrowserWindow::OnDelayShowTimeOut()
{
    // One nudge of the size makes the page lay itself out anew.
    const QSize size = this->size();
    // Setting the same size again would cause no resize, hence the detour: 1069 wide becomes 1070,
    // then 1069. repaint() draws at once, whereas update() would wait until the old size is back.
    setFixedSize(size.width() + 1, size.height());
    repaint();
    setFixedSize(size);
    repaint();
    delete delay_timer_;
    delay_timer_ = nullptr;
}

TeacherBrowserWindow::TeacherBrowserWindow(const QString& url, QWidget* parent) : BrowserWindow(url, parent)
{
}

StudentBrowserWindow::StudentBrowserWindow(const QString& url, QWidget* parent) : BrowserWindow(url, parent)
{
}

// Only the title bar differs from the teacher window.
bool StudentBrowserWindow::InitializeWindow()
{
    return BuildWindow(new ToolbarWidget2(this));
}

}  // namespace velqo
