/*
 * Lays out a title bar above a web page inside a shadow margin, and hands the enterprise address
 * to the system's browser. SetEnterpriseAccount stores the number and signature that
 * enterpriseManager later puts into that address, so it has to be called first; until then they
 * are 0 and empty.
 */
#include "mirolan/legacy/main_widget.h"

#include "mirolan/window/title_widget.h"

#include "libpagehost/web_browser_widget.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace velqo {

QString MainWidget::PortalAddress()
{
    return QStringLiteral("https://mail.mirolan.com/");
}

QString MainWidget::EnterpriseAddress()
{
    return QStringLiteral("https://enterprise.mirolan.com/manage");
}

MainWidget::MainWidget(QWidget* parent, const QString& portal) : ResizeShadowWidget(parent)
{
    setMouseTracking(true);
    resize(920, 560);
    title_ = new TitleWidget(nullptr);
    web_ = new WebBrowserWidget(QString(), nullptr);
    web_->setUrl(portal);
    auto* inner = new QVBoxLayout();
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(web_);
    // The title and the page are created without a parent. Adding them to this layout, the page
    // through the inner one, makes the window their parent, so it deletes them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(shadowWidth(), shadowWidth(), shadowWidth(), shadowWidth());
    outer->setSpacing(0);
    outer->addWidget(title_);
    outer->addLayout(inner);
}

MainWidget::~MainWidget() = default;

QString MainWidget::EnterpriseManagerUrl(int number, const std::wstring& sign)
{
    // The signature is filled in last, so a percent sign in it is not taken for a marker. Number 7
    // and signature "ab" give "?lvid=7&sign=ab".
    return EnterpriseAddress() +
           QStringLiteral("?lvid=%1&sign=%2").arg(number).arg(QString::fromStdWString(sign));
}

void MainWidget::SetEnterpriseAccount(int number, const std::wstring& sign)
{
    number_ = number;
    sign_ = sign;
}

void MainWidget::addContacts() {}

void MainWidget::enterpriseManager()
{
    QDesktopServices::openUrl(QUrl(EnterpriseManagerUrl(number_, sign_)));
}

void MainWidget::systemMenu() {}

void MainWidget::slotShowMaxWindow() {}

void MainWidget::slotShowMinWindow()
{
    showMinimized();
    update();
}

void MainWidget::slotSysMenuOption(int) {}

void MainWidget::slotReleaseMouse()
{
    mouseRelease();
}

void MainWidget::slotErrorMessageBox(int) {}

void MainWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWidget::paintEvent(QPaintEvent* event)
{
    // Names DropShadowWidget directly, so a paintEvent in ResizeShadowWidget would not run.
    DropShadowWidget::paintEvent(event);
}

}  // namespace velqo
