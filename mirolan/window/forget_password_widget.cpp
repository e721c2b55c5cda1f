/*
 * Stacks a title bar over one web page and places the whole window in a ShadowWindow, which
 * ShowWithShadow shows along with it.
 */
#include "mirolan/window/forget_password_widget.h"

#include "mirolan/window/main_window_title_widget.h"

#include "libuiparts/shadow_window.h"

#include "libpagehost/web_browser_widget.h"

#include <QVBoxLayout>

namespace velqo {

ForgetPasswordWidget::ForgetPasswordWidget(const QString& url, QWidget* parent)
    : ShadowMoveWidget(parent), url_(url)
{
    resize(1000, 600);
    title_ = new MainWindowTitleWidget(nullptr);
    title_->setContentsMargins(0, 0, 0, 0);
    connect(title_, &TitleWidget::CloseWidget, this, &QWidget::close);
    auto* title_row = new QVBoxLayout();
    title_row->addWidget(title_, 0, Qt::AlignTop);
    web_ = new WebBrowserWidget(url_, nullptr);
    web_->setContentsMargins(0, -6, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->addLayout(title_row);
    // The title row has no stretch, so with a factor of 32 here the page takes the height that is
    // gained on resizing.
    column->addWidget(web_, 32);
    shadow_ = new ShadowWindow(nullptr);
    shadow_->setAccessibleName(QStringLiteral("Webviewer_ShadowWindow"));
    setDropShadowWindow(shadow_);
    shadow_->setWidget(this);
    // Sized from the window, so it must follow the resize above: 1000 by 600 gives a shadow of
    // 1010 by 610.
    shadow_->resize(width() + 10, height() + 10);
}

ForgetPasswordWidget::~ForgetPasswordWidget()
{
    delete shadow_;
}

void ForgetPasswordWidget::SetUrl(const QString& url)
{
    web_->setUrl(url);
}

void ForgetPasswordWidget::ShowWithShadow()
{
    shadow_->show();
    show();
}

}  // namespace velqo
