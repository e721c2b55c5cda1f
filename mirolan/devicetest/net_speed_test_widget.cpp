#include "mirolan/devicetest/net_speed_test_widget.h"

#include "libpagehost/web_browser_widget.h"
#include "libuiparts/image_push_button.h"
#include "mirolan/devicetest/speed_test_address.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velqo {

NetSpeedTestTitleWidget::NetSpeedTestTitleWidget(QWidget* parent) : Widget(parent)
{
    const QString folder = GetSkinsDirPath();
    close_button_ = new ImagePushButton(folder + QStringLiteral("/CloseBtn1.png"),
                                        folder + QStringLiteral("/CloseBtn2.png"),
                                        folder + QStringLiteral("/CloseBtn1.png"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignTop);
    row->addStretch();
    row->addWidget(close_button_);
}

QString NetSpeedTestTitleWidget::GetSkinsDirPath()
{
    return Widget::GetSkinsDirPath() + QStringLiteral("/default/MainWindow");
}

void NetSpeedTestTitleWidget::paintEvent(QPaintEvent* event)
{
    Widget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 160, 97));
    painter.drawRect(rect());
}

NetSpeedTestWidget::NetSpeedTestWidget(QWidget* parent) : NetSpeedTestWidget(SpeedTestPageAddress(), parent)
{
}

NetSpeedTestWidget::NetSpeedTestWidget(const QString& address, QWidget* parent) : ShadowMoveWidget(parent)
{
    resize(kWidth, kHeight);
    title_widget_ = new NetSpeedTestTitleWidget;
    title_widget_->setFixedHeight(kTitleHeight);
    web_view_ = new WebBrowserWidget(address);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The page meets the bar. (A negative top margin on the page, meant to
    // take back the layout's 6 px spacing, moves nothing in Qt 5.15.)
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(title_widget_);
    column->addWidget(web_view_, 1);
    // The bar itself declares nothing; a close button that closes is what
    // a user expects of it.
    connect(title_widget_->GetCloseButton(), &ImagePushButton::clicked, this, &QWidget::close);
}

}  // namespace velqo
