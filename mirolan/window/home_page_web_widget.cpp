#include "mirolan/window/home_page_web_widget.h"

#include <string>

namespace velqo {

HomePageWebWidget::HomePageWebWidget(QWidget* parent, const QString& url) : WebBrowserWidget(url, parent) {}

HomePageWebWidget::~HomePageWebWidget() = default;

bool HomePageWebWidget::NotifyNavSelected()
{
    return callJavaScript(QStringLiteral("navSelected"), std::wstring());
}

bool HomePageWebWidget::NotifyTipNull()
{
    return callJavaScript(QStringLiteral("tipNull"), std::wstring());
}

bool HomePageWebWidget::NotifyHelp()
{
    return callJavaScript(QStringLiteral("help"), std::wstring());
}

void HomePageWebWidget::refreshHomePage()
{
    callJavaScript(QStringLiteral("refreshCallback"), std::wstring(L"888"));
}

}  // namespace velqo
